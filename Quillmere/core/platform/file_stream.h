#ifndef QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_
#define QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace quillmere {

// A file read in pieces and its replacement written in pieces. The folders
// these files sit in are shared with other users, who may plant links and
// special files there: nothing here follows a link or waits on a FIFO.

class FileReplacement;

// A regular file opened for reading, once: every read goes to that same
// file, whatever later happens to its path. A link (a symbolic link or any
// other reparse point on Windows), a folder, a FIFO or a device is refused
// without waiting and without going behind it. Throws JobError.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& file);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Up to `size` bytes from `offset` on into `buffer`; 0 only at the end.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size);

 private:
  friend class FileReplacement;
  struct State;
  std::unique_ptr<State> state_;
};

// A new content for a file, appended piece by piece to a new file beside it,
// which takes the old file's place in `commit()` once it is complete and on
// the disk. A read-only file (on Linux: one whose owner may not write it, for
// every user, root included), or one held open by another process, is
// refused. Every failure throws JobError; until `commit()` has succeeded the
// old file keeps its content, and a replacement that is dropped removes its
// new file again. The old file's permissions (Windows: attributes) carry
// over. `commit()` refuses when the path no longer names the file that was
// opened.
class FileReplacement {
 public:
  // The new content of the file `old` has open; `old` may be read until
  // `commit()`, not after.
  explicit FileReplacement(InputFile& old);
  // The content of `file`, which is opened as InputFile opens it, or made
  // anew when nothing exists under its path.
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

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_
