// Small helpers for tests: temporary folders, whole-file bytes, removal and
// read-only files, and (POSIX) running a piece of a test without root's
// privileges or with a file size limit, in a child process.
#ifndef QUILLMERE_TEST_SUPPORT_TEST_SUPPORT_H_
#define QUILLMERE_TEST_SUPPORT_TEST_SUPPORT_H_

#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

// A fresh, empty folder that is removed with everything in it on destruction.
// Its path ends without a separator; `slashed()` gives it with a trailing "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path slashed() const;

 private:
  std::filesystem::path path_;
};

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

// Removes `path` with everything under it, read-only entries too; links are
// removed, not followed. Never throws.
void removeAll(const std::filesystem::path& path) noexcept;

// Sets the read-only attribute on Windows; elsewhere clears the write bits,
// which the folder operations read as read-only.
void makeReadOnly(const std::filesystem::path& file);

// Runs `body` in a forked child and returns its result (or -1 when the child
// died or could not be started; 98 when it threw). POSIX only.
int runInChild(const std::function<int()>& body);

// Like runInChild; as root the child first drops to an
// unprivileged user, so permission checks really apply; the folders it must
// reach have to be open to others. POSIX only.
int runUnprivileged(const std::function<int()>& body);

// Runs `body` in a forked child whose files cannot grow beyond `maxBytes`
// (RLIMIT_FSIZE, with SIGXFSZ ignored so the write fails instead of killing
// the child): how tests stand in for a full disk. POSIX only.
int runWithFileSizeLimit(unsigned long long maxBytes, const std::function<int()>& body);

// Grants everyone access to `dir` (mode 0777) so an unprivileged child can
// create and rename files inside it.
void openToEveryone(const std::filesystem::path& dir);

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_TEST_SUPPORT_H_
