#include "folder_ops.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/path_tail.h"
#include "base/system_error.h"
#include "job_error.h"

namespace quillmere {

namespace fs = std::filesystem;

void removeEmptyFolder(const fs::path& dir) {
  if (::rmdir(dir.c_str()) != 0) fail("cannot remove", dir, base::posixError(errno));
}

void guardScratchFolder(const fs::path& dir) {
  struct stat info;
  if (::lstat(base::withoutTrailingDots(dir).c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    fail("cannot examine", dir, base::posixError(errno));
  }
  // In a folder others can write, they can plant links or swap folders
  // while a job runs; root may own it, as it owns everything anyway.
  if (S_ISLNK(info.st_mode)) fail("not trusted, a link:", dir, base::posixError(ELOOP));
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    fail("not trusted, another user's:", dir, base::posixError(EPERM));
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    fail("not trusted, writable by others:", dir, base::posixError(EPERM));
  }
}

}  // namespace quillmere
