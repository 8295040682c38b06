#ifndef QUILLMERE_CORE_OBJ_TEXT_H_
#define QUILLMERE_CORE_OBJ_TEXT_H_

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "text_file.h"

namespace quillmere {

// The OBJ text work shared by the two OBJ jobs. Texts are UTF-8 with LF line
// ends; a line ends with its LF, so text after the last LF is no line.

// True when `line` (from its start) begins with "g" whose next character is
// Unicode white space or U+001C..U+001F, LF excepted.
bool startsLikeGroupLine(std::string_view line);

// The object name from the first line of an exported OBJ file: the text
// after its first "#" (empty without one), every run of characters other
// than A-Z, a-z and 0-9 turned into one "_".
std::string cleanObjectName(std::string_view firstLine);

// The OBJ text work in two passes over the same text, each fed in pieces of
// any size in order (a line may straddle pieces): collect() gathers the group
// lines, rewrite() then hands the new text to `out` piece by piece. Memory
// grows with the longest line and with the distinct group lines, not with
// the text, and the time is linear in the text and the new text.
//
// The renaming: with one group line it becomes "g <name>", with several each
// becomes "g <name>_<n>", n being its number in order of appearance. The
// group lines are replaced one after the other, each wherever its text ends
// a line of the text as the earlier ones left it, so identical group lines
// all get the first one's number.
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
  // The renaming alone.
  static ObjTextWork renamingOnly(std::string_view objectName);

  ObjTextWork(ObjTextWork&&) noexcept;
  ~ObjTextWork();

  void collect(std::string_view piece);
  // Throws JobError when the text holds no group line, or when the object
  // name holds an LF (a new group line would be two lines).
  void endCollect();

  void rewrite(std::string_view piece, const Sink& out);
  void endRewrite(const Sink& out);

 private:
  struct Impl;
  explicit ObjTextWork(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The whole-text forms of the work above, for callers that hold the text.
// renameGroups throws JobError, changing nothing, when the text holds no
// group line or `objectName` holds an LF; the other two when no group line
// is left after the text they drop.
std::string renameGroups(std::string text, std::string_view objectName);
std::string objExportText(std::string fileText);
std::string objMultiExportText(std::string fileText, std::string_view objectName);

// Removes every line that reads exactly `mtllibLine` or "usemtl defaultMat",
// with its LF. A last text without LF stays.
void removeMaterialLines(std::string& text, std::string_view mtllibLine);

// The file work of the two jobs: both passes over the file `name` of a held
// folder through one TextRewrite. On failure (JobError) the file keeps its
// content.
void rewriteObjExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                          std::size_t bufferSize = kTextBufferSize);
void rewriteObjMultiExportFile(const HeldFolder& folder, const std::filesystem::path& name,
                               std::string_view objectName, std::size_t bufferSize = kTextBufferSize);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_OBJ_TEXT_H_
