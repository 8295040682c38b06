// A file held open the way another program holds it, for tests of code that
// must leave such a file alone.
#ifndef QUILLMERE_TEST_SUPPORT_HELD_OPEN_H_
#define QUILLMERE_TEST_SUPPORT_HELD_OPEN_H_

#include <filesystem>

namespace testing_support {

// Holds `file` open until destroyed. On Windows the file is opened for
// reading without any sharing, so that the system refuses to open, rename
// or delete it; on POSIX, where opening takes no such lock, it is held under
// an exclusive flock, which is what the code reads as a file in use.
class HeldOpen {
 public:
  explicit HeldOpen(const std::filesystem::path& file);
#ifdef _WIN32
  // Shares what `shareMode` (FILE_SHARE_* bits) lets others do.
  HeldOpen(const std::filesystem::path& file, unsigned long shareMode);
#endif
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

  // Whether the file could be opened (and locked).
  bool holding() const;

 private:
#ifdef _WIN32
  void* handle_;
#else
  int fd_ = -1;
#endif
};

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_HELD_OPEN_H_
