#include "base/tree_removal.h"

#include <windows.h>

#include <new>
#include <string>
#include <vector>

#include "base/entry_handle_win.h"
#include "base/path_tail.h"
#include "base/scoped_handle_win.h"
#include "base/system_error.h"
#include "base/tree_removal_hook.h"
#include "base/tree_walk.h"

namespace base {

namespace fs = std::filesystem;

// Each entry is opened relative to the handle of its folder, as itself
// (never through a link in its place), and checked against what that folder
// listed: the same kind and the same file on the same volume. An entry that
// fails the check is left alone, so a folder swapped for a junction mid-walk
// leads nowhere. Deletion goes through the checked handle.

namespace {

// Folders of the walk held open at once: the deepest ones. An older one is
// closed on the way down and opened again by its file id on the way up.
constexpr std::size_t kOpenLevels = 8;

// A junction or link swapped in, or an entry that is not what was examined.
constexpr DWORD kEntryChanged = ERROR_CANT_ACCESS_FILE;

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool isOutOfResources(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
         error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NO_SYSTEM_RESOURCES;
}

// Wine gives no volume serial (0) for a path beyond the Unix limit: unknown
// there, the file id alone tells.
bool sameVolume(DWORD a, DWORD b) { return a == b || a == 0 || b == 0; }

bool sameEntry(const EntryIdentity& opened, const ListedEntry& listed, DWORD volume) {
  if (isLink(opened.attributes) != isLink(listed.attributes)) return false;
  if (isRealFolder(opened.attributes) != isRealFolder(listed.attributes)) return false;
  // A volume without file ids (FAT) lists 0 for every entry.
  return listed.fileId == 0 || (opened.fileId == listed.fileId && sameVolume(opened.volume, volume));
}

// Opens the entry `listed` of `folder` for deletion (and listing, if a
// folder) and checks that it is the one listed: 0 with `entry` holding it,
// or the error with nothing held.
DWORD openListed(HANDLE folder, const ListedEntry& listed, DWORD volume, HANDLE& entry,
                 EntryIdentity& identity) {
  const bool isFolder = isRealFolder(listed.attributes);
  entry = openEntryAt(folder, listed.name, isFolder ? kForDeletion | kForListing : DWORD{kForDeletion});
  if (entry == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = identityOf(entry, identity) ? 0 : GetLastError();
  if (error == 0 && !sameEntry(identity, listed, volume)) error = kEntryChanged;
  if (error != 0) CloseHandle(entry);
  return error;
}

// A folder entered: who it is, and where its entries still to visit start.
struct Level {
  std::wstring name;
  ULONGLONG fileId;
  DWORD volume;
  std::size_t firstPending;
  HANDLE held;  // null while closed to keep the bound
};

class Walk : public TreeWalk<Walk, Level, ListedEntry> {
 public:
  explicit Walk(OnFailure onFailure) : TreeWalk(onFailure) {}
  ~Walk() {
    for (const Level& level : levels_) {
      if (level.held != nullptr) CloseHandle(level.held);
    }
  }

  // Removes the entry `name` of the folder open as `parent` and everything
  // below it.
  void run(HANDLE parent, const std::wstring& name) {
    ListedEntry top;
    if (DWORD error = listEntry(parent, name, top, topVolume_)) {
      if (!isMissing(error)) goesOnPast(error);
      return;
    }
    walkFrom(parent, top, windowsError(ERROR_NOT_ENOUGH_MEMORY));
  }

  bool goesOnPast(DWORD error) { return TreeWalk::goesOnPast(windowsError(error), isOutOfResources(error)); }

 private:
  friend class TreeWalk<Walk, Level, ListedEntry>;

  // Opens the entry `listed` of `folder` and checks it: removes it if it is
  // no folder, enters it if it is one. False when the walk must end.
  bool visit(HANDLE folder, const ListedEntry& listed) {
    runTreeRemovalHook(listed.name.c_str(), levels_.size());
    if (levels_.size() - firstOpen_ >= kOpenLevels && isRealFolder(listed.attributes)) {
      CloseHandle(levels_[firstOpen_].held);
      levels_[firstOpen_++].held = nullptr;
    }
    const DWORD volume = levels_.empty() ? topVolume_ : levels_.back().volume;
    HANDLE entry;
    EntryIdentity identity;
    if (DWORD error = openListed(folder, listed, volume, entry, identity)) {
      return isMissing(error) || goesOnPast(error);
    }
    if (!isRealFolder(identity.attributes)) {
      ScopedHandle file(entry);
      if (identity.attributes & FILE_ATTRIBUTE_READONLY) return goesOnPast(ERROR_ACCESS_DENIED);
      if (!markForDeletion(file.get())) return goesOnPast(GetLastError());
      countRemoved();
      return true;
    }
    try {
      levels_.push_back(Level{listed.name, identity.fileId, identity.volume, pending_.size(), entry});
    } catch (...) {
      CloseHandle(entry);
      throw;
    }
    Level& level = levels_.back();
    if (DWORD error = listEntries(level.held, pending_)) {
      // The folder stays, with whatever it holds.
      pending_.resize(level.firstPending);
      dropLevel();
      return goesOnPast(error);
    }
    return true;
  }

  // Deletes the folder of the deepest level through its own handle, and
  // opens the folder above again if the bound closed it.
  bool leave() {
    if (levels_.size() > 1) {
      Level& up = levels_[levels_.size() - 2];
      if (up.held == nullptr) {
        if (DWORD error = reopen(levels_.back().held, up)) {
          // The rest of the tree is out of reach: it stays.
          goesOnPast(error);
          return false;
        }
        --firstOpen_;
      }
    }
    const bool marked = markForDeletion(levels_.back().held);
    const DWORD error = marked ? 0 : GetLastError();
    dropLevel();
    if (!marked) return goesOnPast(error);
    countRemoved();
    return true;
  }

  // Opens the folder of `up` again by its file id, found through `below`,
  // a handle on the same volume: 0, or why it cannot be the one left.
  static DWORD reopen(HANDLE below, Level& up) {
    const HANDLE folder = openFolderById(below, up.fileId, kForDeletion | kForListing);
    if (folder == INVALID_HANDLE_VALUE) return GetLastError();
    EntryIdentity identity;
    DWORD error = identityOf(folder, identity) ? 0 : GetLastError();
    if (error == 0 && (!isRealFolder(identity.attributes) || identity.fileId != up.fileId ||
                       !sameVolume(identity.volume, up.volume))) {
      error = kEntryChanged;
    }
    if (error != 0) {
      CloseHandle(folder);
      return error;
    }
    up.held = folder;
    return 0;
  }

  // Closes the deepest level and takes it off the stack.
  void dropLevel() {
    if (levels_.back().held != nullptr) CloseHandle(levels_.back().held);
    levels_.pop_back();
    if (firstOpen_ > levels_.size()) firstOpen_ = levels_.size();
  }

  DWORD topVolume_ = 0;  // of the folder that holds the tree
};

// Opens the folder that holds `target`, following links there: the caller
// named that folder. A file there is no folder: ERROR_DIRECTORY.
HANDLE openParentOf(const fs::path& target) {
  const fs::path parent = target.parent_path();
  const HANDLE folder =
      CreateFileW(parent.empty() ? L"." : parent.c_str(), FILE_TRAVERSE | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                  /*hTemplateFile=*/nullptr);
  if (folder == INVALID_HANDLE_VALUE) return folder;
  EntryIdentity identity;
  DWORD error = identityOf(folder, identity) ? 0 : GetLastError();
  if (error == 0 && (identity.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) error = ERROR_DIRECTORY;
  if (error == 0) return folder;
  CloseHandle(folder);
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

Removal failedRemoval(DWORD error) {
  Walk walk(OnFailure::kStop);
  walk.goesOnPast(error);
  return walk.result();
}

}  // namespace

Removal removeFolderTreeIn(void* parent, const fs::path& name, OnFailure onFailure) {
  if (!isOneName(name)) return failedRemoval(ERROR_INVALID_PARAMETER);
  Walk walk(onFailure);
  walk.run(parent, name.native());
  return walk.result();
}

std::error_code removeNonFolderIn(void* parent, const fs::path& name) {
  if (!isOneName(name)) return windowsError(ERROR_INVALID_PARAMETER);
  ListedEntry listed;
  DWORD volume = 0;
  if (DWORD error = listEntry(parent, name.native(), listed, volume)) return windowsError(error);
  // DeleteFileW's answer for a folder.
  if (isRealFolder(listed.attributes)) return windowsError(ERROR_ACCESS_DENIED);
  HANDLE opened;
  EntryIdentity identity;
  if (DWORD error = openListed(parent, listed, volume, opened, identity)) return windowsError(error);
  ScopedHandle entry(opened);
  if (identity.attributes & FILE_ATTRIBUTE_READONLY) return windowsError(ERROR_ACCESS_DENIED);
  if (!markForDeletion(entry.get())) return windowsError(GetLastError());
  return {};
}

Removal removeFolderTree(const fs::path& path, OnFailure onFailure) {
  const fs::path target = withoutTrailingDots(path);
  if (target.empty()) return {};
  if (!isOneName(target.filename())) return failedRemoval(ERROR_INVALID_PARAMETER);
  ScopedHandle parent(openParentOf(target));
  if (!parent.valid()) {
    const DWORD error = GetLastError();
    return isMissing(error) || error == ERROR_DIRECTORY ? Removal{} : failedRemoval(error);
  }
  return removeFolderTreeIn(parent.get(), target.filename(), onFailure);
}

std::error_code removeNonFolder(const fs::path& path) {
  const fs::path target = withoutTrailingDots(path);
  if (!isOneName(target.filename())) return windowsError(ERROR_INVALID_PARAMETER);
  ScopedHandle parent(openParentOf(target));
  if (!parent.valid()) return windowsError(GetLastError());
  return removeNonFolderIn(parent.get(), target.filename());
}

}  // namespace base
