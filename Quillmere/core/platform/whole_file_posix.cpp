#include "whole_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "job_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& file, int error) {
  throw JobError(what + " " + file.string() + ": " + std::strerror(error));
}

class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The path whose directory entry the new file replaces: a symbolic link is
// followed, so the link stays and its target gets the new content.
fs::path entryToReplace(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
  char* resolved = ::realpath(file.c_str(), nullptr);
  if (resolved == nullptr) fail("cannot resolve", file, errno);
  fs::path target(resolved);
  std::free(resolved);
  return target;
}

// A new file beside `target`, created with the mode a file made directly
// would get (the umask applies).
int createBeside(const fs::path& target, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = target.native() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself durable. The new content is complete either way,
// so a folder that cannot be synced is no failure.
void syncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  ScopedFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// A buffer of `size` bytes for a whole file. Scenes reach hundreds of MB and
// faulting in that many small pages costs more than reading them: ask for
// huge pages where the kernel gives them on request.
std::string fileBuffer(size_t size) {
  std::string buffer;
  buffer.reserve(size);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t last = (begin + size) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  buffer.resize(size);
  return buffer;
}

}  // namespace

std::string readWholeFile(const fs::path& file) {
  ScopedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open", file, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", file, errno);
  if (!S_ISREG(st.st_mode)) fail("cannot read", file, EISDIR);
  // One byte more than the size, so the end shows without growing the buffer;
  // a file that grew since the fstat is read whole all the same.
  std::string bytes = fileBuffer(static_cast<size_t>(st.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(filled + filled / 2);
    ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", file, errno);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

struct FileReplacement::State {
  fs::path target;
  std::string tempPath;
  int fd = -1;
  bool created = false;
  bool committed = false;

  ~State() {
    if (fd >= 0) ::close(fd);
    if (created && !committed) ::unlink(tempPath.c_str());
  }
};

FileReplacement::FileReplacement(const fs::path& file) : state_(new State) {
  State& s = *state_;
  s.target = entryToReplace(file);
  struct stat old {};
  bool exists = ::stat(s.target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) fail("cannot write", s.target, EISDIR);
    // The rename in commit() would replace a read-only file: refuse it as
    // opening the file for writing would.
    if (::faccessat(AT_FDCWD, s.target.c_str(), W_OK, AT_EACCESS) != 0) fail("cannot write", s.target, errno);
  } else if (errno != ENOENT) {
    fail("cannot write", s.target, errno);
  }

  s.fd = createBeside(s.target, s.tempPath);
  if (s.fd < 0) fail("cannot create a new file beside", s.target, errno);
  s.created = true;
  if (exists) {
    // Only root can give the file back to its owner; anyone else keeps theirs.
    // Owner first: changing it clears set-id bits that the mode then restores.
    if (::fchown(s.fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      fail("cannot set the owner of", s.target, errno);
    }
    if (::fchmod(s.fd, old.st_mode & 07777) != 0) fail("cannot set the permissions of", s.target, errno);
  }
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::append(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(state_->fd, p, left > SSIZE_MAX ? SSIZE_MAX : left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", state_->target, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void FileReplacement::commit() {
  State& s = *state_;
  // The old content must not be replaced by data still in the cache: a crash
  // right after the rename would otherwise leave an empty or partial file.
  if (::fsync(s.fd) != 0) fail("cannot write", s.target, errno);
  int fd = s.fd;
  s.fd = -1;
  if (::close(fd) != 0) fail("cannot write", s.target, errno);
  if (::rename(s.tempPath.c_str(), s.target.c_str()) != 0) fail("cannot replace", s.target, errno);
  s.committed = true;
  syncFolderOf(s.target);
}
