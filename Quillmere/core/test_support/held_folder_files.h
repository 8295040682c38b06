// The file work of the jobs on a file named by its path, for tests and fuzz
// targets: each opens the file's folder as a job holds the scratch folder
// and goes through the same rewrite as the jobs.
#ifndef QUILLMERE_CORE_TEST_SUPPORT_HELD_FOLDER_FILES_H_
#define QUILLMERE_CORE_TEST_SUPPORT_HELD_FOLDER_FILES_H_

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/text_file.h"

namespace quillmere {

// The folder that holds `file`, held as a job holds it.
inline HeldFolder heldFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return HeldFolder::open(folder.empty() ? std::filesystem::path("./") : folder / "");
}

// Writes `text` into the file `name` of `folder` as the rewrite of a job
// writes it: every LF as CR LF, in the default encoding. A missing file is
// made (empty) first, as a job only rewrites files that exist.
inline void writeTextIn(const HeldFolder& folder, const std::filesystem::path& name, std::string_view text,
                        std::size_t bufferSize = kTextBufferSize) {
  const std::filesystem::path file = folder.path() / name;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    std::ofstream(file, std::ios::binary);
  }
  TextRewrite rewrite(folder, name, bufferSize);
  rewrite.write(text);
  rewrite.commit();
}

// As writeTextIn, in the folder of `file`, held for the call. A folder can
// be held only once at a time on Windows.
inline void writeText(const std::filesystem::path& file, std::string_view text,
                      std::size_t bufferSize = kTextBufferSize) {
  writeTextIn(heldFolderOf(file), file.filename(), text, bufferSize);
}

inline void fixMayaFile(const std::filesystem::path& file, std::size_t bufferSize = kTextBufferSize) {
  fixMayaFile(heldFolderOf(file), file.filename(), bufferSize);
}

inline void rewriteObjExportFile(const std::filesystem::path& file,
                                 std::size_t bufferSize = kTextBufferSize) {
  rewriteObjExportFile(heldFolderOf(file), file.filename(), bufferSize);
}

inline void rewriteObjMultiExportFile(const std::filesystem::path& file, std::string_view objectName,
                                      std::size_t bufferSize = kTextBufferSize) {
  rewriteObjMultiExportFile(heldFolderOf(file), file.filename(), objectName, bufferSize);
}

// The names in the folder `dir`, in the order the system lists them: what
// a test looks at, read apart from the code under test.
inline std::vector<std::filesystem::path> listFolder(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_HELD_FOLDER_FILES_H_
