#include "base/tree_removal.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/entry_handle_win.h"
#include "base/path_tail.h"
#include "base/scoped_handle_win.h"
#include "base/system_error.h"
#include "base/tree_removal_hook.h"

namespace base {

namespace fs = std::filesystem;

// Win32 opens no entry relative to an open folder, so a child is opened by
// its full path, but as itself (never through a link in its place) and then
// checked against what its folder's handle listed: the same kind and the
// same file on the same volume. An entry that fails the check is left alone,
// so a folder swapped for a junction mid-walk leads nowhere. Deletion goes
// through the checked handle.

namespace {

// A junction or link swapped in, or an entry that is not what was examined.
constexpr DWORD kEntryChanged = ERROR_CANT_ACCESS_FILE;

struct Walk {
  OnFailure onFailure;
  Removal result;

  bool failed(DWORD error) {
    if (!result.error) result.error = windowsError(error);
    return onFailure == OnFailure::kGoOn;
  }
};

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L'\\' + name;
  return folder + name;
}

// Deleted once the last handle to it closes, which is ours.
bool markForDeletion(HANDLE entry) {
  FILE_DISPOSITION_INFO disposition{/*DeleteFile=*/TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// What the walk expects to open: as its folder listed it, or as the
// attributes of a path said (no identity to compare then).
struct Expected {
  DWORD attributes;
  const ListedEntry* listed;
  DWORD volume;
};

bool sameEntry(const EntryIdentity& opened, const Expected& expected) {
  if (isLink(opened.attributes) != isLink(expected.attributes)) return false;
  if (isRealFolder(opened.attributes) != isRealFolder(expected.attributes)) return false;
  // A volume without file ids (FAT) lists 0 for every entry.
  if (expected.listed != nullptr && expected.listed->fileId != 0) {
    return opened.fileId == expected.listed->fileId && opened.volume == expected.volume;
  }
  return true;
}

// Opens the entry at `path` for deletion (and listing, if a folder) and
// checks that it is the one expected. `entry` is left invalid on failure,
// with the error in `error`.
DWORD openExpected(const std::wstring& path, const Expected& expected, ScopedHandle& entry,
                   EntryIdentity& identity) {
  const bool folder = isRealFolder(expected.attributes);
  entry.reset(openEntry(path, folder ? kForDeletion | kForListing : DWORD{kForDeletion}));
  if (!entry.valid()) return GetLastError();
  if (!identityOf(entry.get(), identity)) return GetLastError();
  if (!sameEntry(identity, expected)) return kEntryChanged;
  return 0;
}

bool removeEntry(const std::wstring& path, const Expected& expected, Walk& walk) {
  runTreeRemovalHook(fs::path(path));
  ScopedHandle entry;
  EntryIdentity identity;
  if (DWORD error = openExpected(path, expected, entry, identity)) {
    return isMissing(error) || walk.failed(error);
  }
  if (isRealFolder(identity.attributes)) {
    std::vector<ListedEntry> children;
    if (DWORD error = listEntries(entry.get(), children)) {
      if (!walk.failed(error)) return false;
    }
    for (const ListedEntry& child : children) {
      if (!removeEntry(joined(path, child.name), Expected{child.attributes, &child, identity.volume}, walk)) {
        return false;
      }
    }
  } else if (identity.attributes & FILE_ATTRIBUTE_READONLY) {
    return walk.failed(ERROR_ACCESS_DENIED);
  }
  if (!markForDeletion(entry.get())) return walk.failed(GetLastError());
  ++walk.result.removed;
  return true;
}

bool isDotOrDots(const fs::path& name) { return name == L"." || name == L".."; }

// The path of the folder open as `folder`; empty on failure.
std::wstring pathOf(HANDLE folder) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      return path;
    }
    path.resize(size);
  }
}

}  // namespace

Removal removeFolderTreeIn(void* parent, const fs::path& name, OnFailure onFailure) {
  if (name.empty() || isDotOrDots(name) || name.has_parent_path()) {
    Walk walk{onFailure, {}};
    walk.failed(ERROR_INVALID_PARAMETER);
    return walk.result;
  }
  const std::wstring folder = pathOf(parent);
  if (folder.empty()) {
    Walk walk{onFailure, {}};
    walk.failed(GetLastError());
    return walk.result;
  }
  return removeFolderTree(fs::path(joined(folder, name.native())), onFailure);
}

std::error_code removeNonFolderIn(void* parent, const fs::path& name) {
  if (name.empty() || isDotOrDots(name) || name.has_parent_path()) {
    return windowsError(ERROR_INVALID_PARAMETER);
  }
  const std::wstring folder = pathOf(parent);
  if (folder.empty()) return windowsError(GetLastError());
  return removeNonFolder(fs::path(joined(folder, name.native())));
}

Removal removeFolderTree(const fs::path& path, OnFailure onFailure) {
  Walk walk{onFailure, {}};
  const fs::path target = withoutTrailingDots(path);
  if (target.empty()) return walk.result;
  if (target.filename().empty() || isDotOrDots(target.filename())) {
    walk.failed(ERROR_INVALID_PARAMETER);
    return walk.result;
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (!isMissing(error)) walk.failed(error);
    return walk.result;
  }
  removeEntry(target.native(), Expected{attributes, nullptr, 0}, walk);
  return walk.result;
}

std::error_code removeNonFolder(const fs::path& path) {
  const fs::path target = withoutTrailingDots(path);
  if (target.filename().empty() || isDotOrDots(target.filename())) {
    return windowsError(ERROR_INVALID_PARAMETER);
  }
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return windowsError(GetLastError());
  // DeleteFileW's answer for a folder.
  if (isRealFolder(attributes)) return windowsError(ERROR_ACCESS_DENIED);
  ScopedHandle entry;
  EntryIdentity identity;
  if (DWORD code = openExpected(target.native(), Expected{attributes, nullptr, 0}, entry, identity)) {
    return windowsError(code);
  }
  if (identity.attributes & FILE_ATTRIBUTE_READONLY) return windowsError(ERROR_ACCESS_DENIED);
  if (!markForDeletion(entry.get())) return windowsError(GetLastError());
  return {};
}

}  // namespace base
