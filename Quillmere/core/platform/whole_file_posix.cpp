#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// Writes all of `bytes`, or returns the errno that stopped it.
int writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left > SSIZE_MAX ? SSIZE_MAX : left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

// The temporary file beside the target; removed again unless `keep()` is
// called once it has taken the target's place.
class TempFile {
 public:
  explicit TempFile(const fs::path& target) : path_(target.native() + ".XXXXXX") {
    fd_ = ::mkstemp(path_.data());
    if (fd_ < 0) fail("cannot create a temporary file beside", target, errno);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const char* path() const { return path_.c_str(); }
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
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

// Makes the rename itself durable. The new content is complete either way,
// so a folder that cannot be synced is no failure.
void syncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  ScopedFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::string readWholeFile(const fs::path& file) {
  ScopedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail("cannot open", file, errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail("cannot read", file, errno);
  if (!S_ISREG(st.st_mode)) fail("cannot read", file, EISDIR);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t filled = 0;
  for (;;) {
    // One more byte than expected shows a file that grew since the fstat.
    if (filled == bytes.size()) bytes.resize(filled + 1 + filled / 2);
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

void replaceWholeFile(const fs::path& file, std::string_view bytes) {
  fs::path target = entryToReplace(file);
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    if (!S_ISREG(old.st_mode)) fail("cannot write", target, EISDIR);
    // The rename below would replace a read-only file: refuse it as opening
    // the file for writing would.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) fail("cannot write", target, errno);
  } else if (errno != ENOENT) {
    fail("cannot write", target, errno);
  }

  TempFile temp(target);
  if (exists) {
    // Only root can give the file back to its owner; anyone else keeps theirs.
    // Owner first: changing it clears set-id bits that the mode then restores.
    if (::fchown(temp.fd(), old.st_uid, old.st_gid) != 0 && errno != EPERM) {
      fail("cannot set the owner of", target, errno);
    }
    if (::fchmod(temp.fd(), old.st_mode & 07777) != 0) fail("cannot set the permissions of", target, errno);
  } else {
    // A new file gets what creating it directly would have given it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(temp.fd(), 0666 & ~mask) != 0) fail("cannot set the permissions of", target, errno);
  }
  if (int error = writeAll(temp.fd(), bytes)) fail("cannot write", target, error);
  // The old content must not be replaced by data still in the cache: a crash
  // right after the rename would otherwise leave an empty or partial file.
  if (::fsync(temp.fd()) != 0) fail("cannot write", target, errno);
  if (int error = temp.close()) fail("cannot write", target, error);
  if (::rename(temp.path(), target.c_str()) != 0) fail("cannot replace", target, errno);
  temp.keep();
  syncFolderOf(target);
}
