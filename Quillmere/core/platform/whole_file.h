#ifndef QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_
#define QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Whole-file reads and replacements, each opening the file for that one step.

// The bytes of the ordinary file `file`. Throws JobError when it is missing,
// is a folder, or cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& file);

// A new content for `file`, appended piece by piece to a new file beside it,
// which takes the old file's place in `commit()` once it is complete and on
// the disk. A file that is read-only, or held open by another process, is
// refused. Every failure throws JobError; until `commit()` has succeeded the
// old file keeps its content, and a replacement that is dropped removes its
// new file again. The old file's permissions carry over to the new one.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& file);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void append(std::string_view bytes);
  void commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif  // QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_
