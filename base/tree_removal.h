#ifndef BASE_TREE_REMOVAL_H_
#define BASE_TREE_REMOVAL_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

namespace base {

// What a tree removal does when an entry cannot be removed.
enum class OnFailure {
  kGoOn,  // leave it with the folders that hold it and go on with the next
  kStop,  // end the whole removal there
};

struct Removal {
  std::uintmax_t removed = 0;  // entries removed: files, folders, links
  std::error_code error;       // the first failure, if any
  // The walk itself ran out of memory or descriptors: no entry that it could
  // skip, so a caller that goes on past failed entries must fail here.
  bool outOfResources = false;
};

// A folder held open: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using HeldFolderRef = void*;
#else
using HeldFolderRef = int;
#endif

// Removes `path` and everything below it, the content of a folder first and
// the folder last. A missing `path` removes nothing and is no failure.
//
// Nothing outside the tree is touched, whatever happens to it meanwhile:
// - a symbolic link or junction is removed itself, never entered or opened
//   through; a FIFO, socket or device is removed without being opened;
// - each folder is opened as itself (never through a link) and its entries
//   are examined, opened and removed relative to that open folder (on
//   Windows: through handles checked to be the entries listed), so a folder
//   swapped for a link during the walk leads nowhere;
// - a read-only file is a failure and stays: on Windows one with the
//   read-only attribute, elsewhere an ordinary file whose owner write bit is
//   clear, whoever runs the removal, root included;
// - a file in use is a failure and stays: on Windows one open without delete
//   sharing, elsewhere an ordinary file another program holds under flock;
// - a folder left for one below it is found again on the way back up as the
//   very folder it was (device and inode, file id on Windows), or the walk
//   of this tree ends there with a failure.
// Any depth is fine: the walk keeps no call per level, a bounded number of
// folders open and, per level, one small record and the names still to
// visit there.
// Trailing separators and "." components of `path` are ignored, so that a
// link named with them is removed itself. "." and ".." themselves are
// refused, as is a root.
Removal removeFolderTree(const std::filesystem::path& path, OnFailure onFailure);

// As removeFolderTree, for the entry `name` (one component) of the folder
// `parent` holds open: the walk starts from that folder as held and never
// names it by path again. A missing entry removes nothing and is no failure.
Removal removeFolderTreeIn(HeldFolderRef parent, const std::filesystem::path& name, OnFailure onFailure);

// As removeNonFolder, for the entry `name` of the folder `parent` holds.
std::error_code removeNonFolderIn(HeldFolderRef parent, const std::filesystem::path& name);

// Removes the entry at `path` itself when it is not a real folder: a file, a
// link or junction (not what it points to), a FIFO, socket or device. A real
// folder, a read-only file (as above) or a missing entry is a failure.
std::error_code removeNonFolder(const std::filesystem::path& path);

// For tests only: called with each entry's name and depth (0 for the top of
// the tree, 1 for its entries...) once the walk has examined it and before
// it opens or removes it, so that a test can swap the entry meanwhile.
// Empty by default.
void setTreeRemovalHook(std::function<void(const std::filesystem::path& name, std::size_t depth)> hook);

}  // namespace base

#endif  // BASE_TREE_REMOVAL_H_
