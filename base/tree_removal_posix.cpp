#include "base/tree_removal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "base/folder_fd_posix.h"
#include "base/path_tail.h"
#include "base/read_only_posix.h"
#include "base/scoped_fd_posix.h"
#include "base/system_error.h"
#include "base/tree_removal_hook.h"
#include "base/tree_walk.h"

namespace base {

namespace fs = std::filesystem;

namespace {

// Folders of the walk held open at once: the deepest ones. An older one is
// closed on the way down and opened again through ".." on the way up.
constexpr std::size_t kOpenLevels = 8;

// A folder found on the way back up that is not the one left, or a file
// that is not the one examined: someone swapped it meanwhile.
constexpr int kEntryChanged = ESTALE;

// A file another program holds under flock: the POSIX stand-in for one open
// without delete sharing on Windows.
constexpr int kInUse = EBUSY;

bool isOutOfResources(int error) { return error == ENOMEM || error == EMFILE || error == ENFILE; }

bool isReadOnly(const struct stat& info) { return S_ISREG(info.st_mode) && hasReadOnlyMode(info); }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the non-folder `name` of `parent`, examined as `info`: 0 or why not.
int removeFileAt(int parent, const char* name, const struct stat& info) {
  if (isReadOnly(info)) return EACCES;
  // Links, FIFOs, sockets and devices are never opened.
  if (!S_ISREG(info.st_mode)) return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
  ScopedFd file(::openat(parent, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) {
    // Unreadable: no lock can be tested, the name goes as before.
    if (errno == EACCES) return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
    // A lease another program holds on it.
    return errno == EWOULDBLOCK ? kInUse : errno;
  }
  struct stat opened;
  if (::fstat(file.get(), &opened) != 0) return errno;
  if (!S_ISREG(opened.st_mode) || !sameFile(opened, info)) return kEntryChanged;
  while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return kInUse;
    // A file system that takes no such locks has no holder to respect.
    if (errno != EINTR) break;
  }
  // Unlinked while locked, so no holder comes between the test and the removal.
  return ::unlinkat(parent, name, 0) == 0 ? 0 : errno;
}

// A folder entered: who it is, and where its entries still to visit start.
struct Level {
  std::string name;  // in the folder above
  dev_t device;
  ino_t inode;
  std::size_t firstPending;
  int held;  // -1 while closed to keep the bound
};

class Walk : public TreeWalk<Walk, Level, std::string> {
 public:
  explicit Walk(OnFailure onFailure) : TreeWalk(onFailure) {}
  ~Walk() {
    for (const Level& level : levels_) {
      if (level.held >= 0) ::close(level.held);
    }
  }

  // Removes the entry `name` of `parent` and everything below it.
  void run(int parent, const std::string& name) {
    top_ = parent;
    walkFrom(parent, name, posixError(ENOMEM));
  }

  bool goesOnPast(int error) { return TreeWalk::goesOnPast(posixError(error), isOutOfResources(error)); }

 private:
  friend class TreeWalk<Walk, Level, std::string>;

  // Examines the entry `name` of the open folder `parent`: removes it if it
  // is no folder, enters it if it is one. False when the walk must end.
  bool visit(int parent, const std::string& name) {
    struct stat info;
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT || goesOnPast(errno);
    }
    runTreeRemovalHook(name.c_str(), levels_.size());
    if (S_ISDIR(info.st_mode)) return enter(parent, name);
    if (int error = removeFileAt(parent, name.c_str(), info)) return error == ENOENT || goesOnPast(error);
    countRemoved();
    return true;
  }

  bool enter(int parent, const std::string& name) {
    if (levels_.size() - firstOpen_ >= kOpenLevels) {
      ::close(levels_[firstOpen_].held);
      levels_[firstOpen_++].held = -1;
    }
    // The record first, so that the descriptor has an owner at once.
    levels_.push_back(Level{name, 0, 0, pending_.size(), -1});
    Level& level = levels_.back();
    // Whatever has taken the folder's place since it was examined, this
    // opens a folder or nothing.
    level.held = openFolderAt(parent, name.c_str());
    struct stat info;
    int error = level.held < 0 ? errno : 0;
    if (error == 0 && ::fstat(level.held, &info) != 0) error = errno;
    if (error == 0) error = readFolderNames(level.held, pending_);
    if (error != 0) {
      // The folder stays, with whatever it holds.
      pending_.resize(level.firstPending);
      dropLevel();
      return error == ENOENT || goesOnPast(error);
    }
    level.device = info.st_dev;
    level.inode = info.st_ino;
    return true;
  }

  // Removes the folder of the deepest level from the folder above it.
  bool leave() {
    int above = top_;
    if (levels_.size() > 1) {
      Level& up = levels_[levels_.size() - 2];
      if (up.held < 0) {
        if (int error = reopenAbove(levels_.back().held, up)) {
          // The rest of the tree is out of reach: it stays.
          goesOnPast(error);
          return false;
        }
        --firstOpen_;
      }
      above = up.held;
    }
    const Level left = dropLevel();
    // The name may have been given to another folder since: only the folder
    // left goes.
    struct stat info;
    if (::fstatat(above, left.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT || goesOnPast(errno);
    }
    if (!S_ISDIR(info.st_mode) || info.st_dev != left.device || info.st_ino != left.inode) {
      return goesOnPast(kEntryChanged);
    }
    if (::unlinkat(above, left.name.c_str(), AT_REMOVEDIR) != 0) return errno == ENOENT || goesOnPast(errno);
    countRemoved();
    return true;
  }

  // Opens the folder above the open folder `below` again for `up`, as rm -r
  // does: 0, or why it cannot be the one left.
  static int reopenAbove(int below, Level& up) {
    const int fd = ::openat(below, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info;
    int error = ::fstat(fd, &info) != 0 ? errno : 0;
    if (error == 0 && (info.st_dev != up.device || info.st_ino != up.inode)) error = kEntryChanged;
    if (error != 0) {
      ::close(fd);
      return error;
    }
    up.held = fd;
    return 0;
  }

  // Closes the deepest level and takes it off the stack.
  Level dropLevel() {
    Level level = std::move(levels_.back());
    levels_.pop_back();
    if (level.held >= 0) ::close(level.held);
    if (firstOpen_ > levels_.size()) firstOpen_ = levels_.size();
    return level;
  }

  int top_ = -1;  // the folder that holds the tree
};

// Opens the folder that holds `target`, following links there: the caller
// named that folder.
int openParentOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  return ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

Removal failedRemoval(int error) {
  Walk walk(OnFailure::kStop);
  walk.goesOnPast(error);
  return walk.result();
}

}  // namespace

Removal removeFolderTree(const fs::path& path, OnFailure onFailure) {
  const fs::path target = withoutTrailingDots(path);
  if (target.empty()) return {};
  const fs::path name = target.filename();
  if (!isOneName(name)) return failedRemoval(EINVAL);
  ScopedFd parent(openParentOf(target));
  if (parent.get() < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return failedRemoval(errno);
    return {};
  }
  return removeFolderTreeIn(parent.get(), name, onFailure);
}

Removal removeFolderTreeIn(int parent, const fs::path& name, OnFailure onFailure) {
  if (!isOneName(name)) return failedRemoval(EINVAL);
  Walk walk(onFailure);
  walk.run(parent, name.native());
  return walk.result();
}

std::error_code removeNonFolderIn(int parent, const fs::path& name) {
  if (!isOneName(name)) return posixError(EINVAL);
  struct stat info;
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return posixError(errno);
  if (S_ISDIR(info.st_mode)) return posixError(EISDIR);
  // Never removes a folder, should one have taken the entry's place.
  if (int error = removeFileAt(parent, name.c_str(), info)) return posixError(error);
  return {};
}

std::error_code removeNonFolder(const fs::path& path) {
  const fs::path target = withoutTrailingDots(path);
  const fs::path name = target.filename();
  if (!isOneName(name)) return posixError(EINVAL);
  ScopedFd parent(openParentOf(target));
  if (parent.get() < 0) return posixError(errno);
  return removeNonFolderIn(parent.get(), name);
}

}  // namespace base
