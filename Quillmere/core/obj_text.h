#ifndef QUILLMERE_CORE_OBJ_TEXT_H_
#define QUILLMERE_CORE_OBJ_TEXT_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Quillmere/core/text_file.h"

namespace quillmere {

// The OBJ text work shared by the two OBJ jobs. Texts are UTF-8 with LF line
// ends; a line ends with its LF, so text after the last LF is no line.

// The object name from the first line of an exported OBJ file: the text
// after its first "#" (empty without one), every run of characters other
// than A-Z, a-z and 0-9 turned into one "_".
std::string cleanObjectName(std::string_view firstLine);

// The OBJ text work in two passes over the same text, each fed in order in
// pieces of whole lines, as TextRewrite::readLines hands them: every piece
// ends with an LF but the text's last, which may end without one. collect()
// gathers the group lines, rewrite() then hands the new text to `out` piece
// by piece: the group lines renamed (GroupRenaming) and the job's material
// lines left out. Memory grows with the distinct group lines, not with the
// text, and the time is linear in the text and the new text.
class ObjTextWork {
 public:
  using Sink = std::function<void(std::string_view text)>;

  // The text as VQ_ObjExport takes it: the first line names the object
  // (cleanObjectName) and is dropped; the lines "mtllib exported.mtl" and
  // "usemtl defaultMat" go.
  static ObjTextWork forObjExport();
  // As VQ_ObjMultiExport takes the file of `objectName`: every line takes
  // part, the name is used as it stands, and the lines
  // "mtllib <objectName>.mtl" and "usemtl defaultMat" go.
  static ObjTextWork forObjMultiExport(std::string_view objectName);

  ObjTextWork(ObjTextWork&&) noexcept;
  ~ObjTextWork();

  void collect(std::string_view lines);
  // Throws JobError when the text holds no group line, or when the object
  // name holds an LF (a new group line would be two lines).
  void endCollect();

  // Nothing is held back between pieces: the second pass needs no end.
  void rewrite(std::string_view lines, const Sink& out);

 private:
  struct Impl;
  explicit ObjTextWork(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The file work of the two jobs: both passes over the file `name` of a held
// folder through one TextRewrite. On failure (JobError) the file keeps its
// content.
void rewriteObjExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                          std::size_t bufferSize = kTextBufferSize);
void rewriteObjMultiExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                               std::string_view objectName, std::size_t bufferSize = kTextBufferSize);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_OBJ_TEXT_H_
