#include "base/tree_removal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/folder_fd_posix.h"
#include "base/path_tail.h"
#include "base/read_only_posix.h"
#include "base/scoped_fd_posix.h"
#include "base/system_error.h"
#include "base/tree_removal_hook.h"

namespace base {

namespace fs = std::filesystem;

namespace {

struct Walk {
  OnFailure onFailure;
  Removal result;

  // Records the first failure; true when the walk goes on.
  bool failed(int error) {
    if (!result.error) result.error = posixError(error);
    return onFailure == OnFailure::kGoOn;
  }
};

bool isReadOnly(const struct stat& info) { return S_ISREG(info.st_mode) && hasReadOnlyMode(info); }

bool removeAt(int parent, const std::string& name, const fs::path& shown, Walk& walk);

bool removeContents(int folder, const fs::path& shown, Walk& walk) {
  std::vector<std::string> names;
  if (int error = readFolderNames(folder, names)) return walk.failed(error);
  for (const std::string& name : names) {
    if (!removeAt(folder, name, shown / name, walk)) return false;
  }
  return true;
}

// Removes the entry `name` of the open folder `parent`; `shown` is its path,
// for the hook only. False when the walk must end.
bool removeAt(int parent, const std::string& name, const fs::path& shown, Walk& walk) {
  struct stat info;
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT || walk.failed(errno);
  }
  runTreeRemovalHook(shown);
  if (!S_ISDIR(info.st_mode)) {
    if (isReadOnly(info)) return walk.failed(EACCES);
    if (::unlinkat(parent, name.c_str(), 0) != 0) return errno == ENOENT || walk.failed(errno);
    ++walk.result.removed;
    return true;
  }
  {
    // Whatever has taken the folder's place since it was examined, this
    // opens a folder or nothing.
    ScopedFd folder(openFolderAt(parent, name.c_str()));
    if (folder.get() < 0) return walk.failed(errno);
    if (!removeContents(folder.get(), shown, walk)) return false;
  }
  if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) return errno == ENOENT || walk.failed(errno);
  ++walk.result.removed;
  return true;
}

bool isDotOrDots(const fs::path& name) { return name == "." || name == ".."; }

// Opens the folder that holds `target`, following links there: the caller
// named that folder.
int openParentOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

Removal removeFolderTree(const fs::path& path, OnFailure onFailure) {
  Walk walk{onFailure, {}};
  const fs::path target = withoutTrailingDots(path);
  if (target.empty()) return walk.result;
  const fs::path name = target.filename();
  if (name.empty() || isDotOrDots(name)) {
    walk.failed(EINVAL);
    return walk.result;
  }
  ScopedFd parent(openParentOf(target));
  if (parent.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) walk.failed(errno);
    return walk.result;
  }
  removeAt(parent.get(), name.native(), target, walk);
  return walk.result;
}

Removal removeFolderTreeIn(int parent, const fs::path& name, OnFailure onFailure) {
  Walk walk{onFailure, {}};
  if (name.empty() || isDotOrDots(name) || name.has_parent_path()) {
    walk.failed(EINVAL);
    return walk.result;
  }
  removeAt(parent, name.native(), name, walk);
  return walk.result;
}

std::error_code removeNonFolderIn(int parent, const fs::path& name) {
  if (name.empty() || isDotOrDots(name) || name.has_parent_path()) return posixError(EINVAL);
  struct stat info;
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return posixError(errno);
  if (S_ISDIR(info.st_mode)) return posixError(EISDIR);
  if (isReadOnly(info)) return posixError(EACCES);
  // Never removes a folder, should one have taken the entry's place.
  if (::unlinkat(parent, name.c_str(), 0) != 0) return posixError(errno);
  return {};
}

std::error_code removeNonFolder(const fs::path& path) {
  const fs::path target = withoutTrailingDots(path);
  const fs::path name = target.filename();
  if (name.empty() || isDotOrDots(name)) return posixError(EINVAL);
  ScopedFd parent(openParentOf(target));
  if (parent.get() < 0) return posixError(errno);
  return removeNonFolderIn(parent.get(), name);
}

}  // namespace base
