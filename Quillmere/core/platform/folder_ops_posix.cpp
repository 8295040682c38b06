#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/platform/test_hooks.h"
#include "base/folder_fd_posix.h"
#include "base/path_tail.h"
#include "base/scoped_fd_posix.h"
#include "base/system_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// In a folder others can write, they can plant links or swap folders while
// a job runs; root may own it, as it owns everything anyway.
void checkTrusted(int fd, const fs::path& dir) {
  struct stat info;
  if (::fstat(fd, &info) != 0) fail("cannot examine", dir, base::posixError(errno));
  if (!S_ISDIR(info.st_mode)) fail("not trusted, not a folder:", dir, base::posixError(ENOTDIR));
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    fail("not trusted, another user's:", dir, base::posixError(EPERM));
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    fail("not trusted, writable by others:", dir, base::posixError(EPERM));
  }
}

// The folder `name` of `parent`, checked, or -1 when it is missing.
int openChecked(int parent, const fs::path& name, const fs::path& dir) {
  const int fd = base::openFolderAt(parent, name.c_str());
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return -1;
    struct stat info;
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(info.st_mode)) fail("not trusted, a link:", dir, base::posixError(ELOOP));
      // A file or other entry in the folder's place: no folder there.
      if (!S_ISDIR(info.st_mode)) return -1;
    } else if (errno == ENOENT || errno == ENOTDIR) {
      return -1;  // a file on the way to it
    }
    fail("cannot open", dir, base::posixError(error));
  }
  try {
    checkTrusted(fd, dir);
  } catch (...) {
    ::close(fd);
    throw;
  }
  return fd;
}

}  // namespace

HeldFolder HeldFolder::open(const fs::path& dir) {
  HeldFolder folder;
  folder.path_ = dir;
  const fs::path target = base::withoutTrailingDots(dir);
  folder.fd_ = openChecked(AT_FDCWD, target, dir);
  runHeldFolderHook(dir);
  return folder;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
  other.fd_ = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HeldFolder HeldFolder::openFolder(const fs::path& name) const {
  HeldFolder folder;
  folder.path_ = path_ / name / "";
  if (held()) folder.fd_ = openChecked(fd_, name, folder.path_);
  runHeldFolderHook(folder.path_);
  return folder;
}

bool HeldFolder::held() const { return fd_ >= 0; }

base::HeldFolderRef HeldFolder::ref() const { return fd_; }

std::vector<fs::path> HeldFolder::names() const {
  if (!held()) fail("cannot list", path_, base::posixError(ENOENT));
  std::vector<std::string> found;
  if (int error = base::readFolderNames(fd_, found)) fail("cannot list", path_, base::posixError(error));
  return std::vector<fs::path>(found.begin(), found.end());
}

base::EntryType HeldFolder::typeOf(const fs::path& name) const noexcept {
  struct stat info;
  if (!held() || ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return base::EntryType::kMissing;
  }
  if (S_ISDIR(info.st_mode)) return base::EntryType::kFolder;
  if (S_ISREG(info.st_mode)) return base::EntryType::kFile;
  return base::EntryType::kOther;
}

void HeldFolder::deleteFile(const fs::path& name) const {
  if (!held()) fail("cannot delete", path_ / name, base::posixError(ENOENT));
  // The removal keeps a file another program holds under flock, as one held
  // open is kept on Windows.
  if (std::error_code error = base::removeNonFolderIn(fd_, name)) fail("cannot delete", path_ / name, error);
}

void HeldFolder::removeIfEmpty() {
  if (!held() || !names().empty()) return;
  // rmdir takes a path: the parent is opened and the name checked to still
  // be the folder held, so that nothing else of that name goes instead.
  const fs::path target = base::withoutTrailingDots(path_);
  const fs::path parentPath = target.has_parent_path() ? target.parent_path() : fs::path(".");
  base::ScopedFd parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.valid()) fail("cannot remove", path_, base::posixError(errno));
  struct stat heldInfo;
  struct stat named;
  if (::fstat(fd_, &heldInfo) != 0) fail("cannot remove", path_, base::posixError(errno));
  if (::fstatat(parent.get(), target.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != heldInfo.st_dev || named.st_ino != heldInfo.st_ino) {
    return;  // renamed away: what now has its name is not the job's
  }
  release();
  // Only an empty folder goes: anything put into it meanwhile keeps it.
  if (::unlinkat(parent.get(), target.filename().c_str(), AT_REMOVEDIR) != 0 && errno != ENOTEMPTY &&
      errno != EEXIST) {
    fail("cannot remove", path_, base::posixError(errno));
  }
}

}  // namespace quillmere
