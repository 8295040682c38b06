#ifndef QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_
#define QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace quillmere {

// A file read in pieces and its replacement written in pieces. The folders
// these files sit in are shared with other users, who may plant links and
// special files there: nothing here follows a link or waits on a FIFO.

class FileReplacement;
class HeldFolder;

// A regular file opened for reading, once: every read goes to that same
// file, whatever later happens to its path. A link (a symbolic link or any
// other reparse point on Windows), a folder, a FIFO or a device is refused
// without waiting and without going behind it. Throws JobError.
class InputFile {
 public:
  explicit InputFile(const std::filesystem::path& file);
  // The file `name` of the folder held, opened to be replaced: others may go
  // on reading it, but a file another program holds or has open for writing
  // is refused, and while it is open here no other program may write it.
  // On Windows write sharing is denied; on Linux an exclusive flock and a
  // read lease are held until it is closed (a writer that honours no lock
  // waits for the lease, and a read fails once one is waiting). `folder`
  // must outlive it.
  InputFile(const HeldFolder& folder, const std::filesystem::path& name);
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

// A new content for a file, appended piece by piece to a new file in the
// same held folder, which takes the old file's place in `commit()` once it
// is complete and on the disk. The new file has a short name of its own,
// "<stem>.<pid>-<n>.tmp" (the stem cut to a few characters), so that it
// fits wherever the old one does. A read-only file (on Linux: one whose
// owner may not write it, for every user, root included) is refused. Every
// failure throws JobError; until `commit()` has succeeded the old file keeps
// its content, and a replacement that is dropped removes its new file
// again. The old file's permissions (Windows: attributes) carry over.
// `commit()` refuses, leaving the file as it is, when the name no longer
// names the file that was opened, or when that file changed since it was
// opened (its size or its modification or change time).
class FileReplacement {
 public:
  // The new content of the file `old` has open, opened in a held folder;
  // `old` may be read until `commit()`, not after.
  explicit FileReplacement(InputFile& old);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  void append(std::string_view bytes);
  void commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The moments of a rewrite at which a test may change the file meanwhile.
enum class RewriteMoment {
  kOpened,         // the old file is open and checked
  kRead,           // a piece of the old file was read
  kBeforeReplace,  // the new file is complete; the old one is checked next
};

// For tests only: called with the old file's path at each of the moments
// above. Empty by default.
void setRewriteHook(std::function<void(RewriteMoment moment, const std::filesystem::path& file)> hook);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_FILE_STREAM_H_
