#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/platform/test_hooks.h"
#include "base/entry_handle_win.h"
#include "base/path_tail.h"
#include "base/system_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Who may write "C:\temp" is up to its ACL; what a job can make sure of is
// that the folder is no junction or link to somewhere else, and that it
// stays the folder checked: without FILE_SHARE_DELETE nobody can rename or
// replace it, nor any folder above it, while the handle lives. DELETE lets
// the holder itself remove it at the end.
HANDLE openChecked(const fs::path& dir) {
  const std::wstring path = base::withoutTrailingDots(dir).native();
  // The entry's own attributes first: wine opens a Unix link's target even
  // when asked for the link, and only the path shows the link.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (isMissing(error)) return nullptr;
    fail("cannot examine", dir, base::windowsError(error));
  }
  if (base::isLink(attributes)) fail("not trusted, a link:", dir, base::windowsError(ERROR_CANT_ACCESS_FILE));
  // A file or other entry in the folder's place: no folder there.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return nullptr;
  HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, /*lpSecurityAttributes=*/nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                              /*hTemplateFile=*/nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (isMissing(error)) return nullptr;
    fail("cannot open", dir, base::windowsError(error));
  }
  base::EntryIdentity identity;
  DWORD error = ERROR_SUCCESS;
  if (!base::identityOf(handle, identity)) {
    error = GetLastError();
  } else if (base::isLink(identity.attributes)) {
    error = ERROR_CANT_ACCESS_FILE;
  } else if (!base::isRealFolder(identity.attributes)) {
    error = ERROR_DIRECTORY;
  }
  if (error != ERROR_SUCCESS) {
    CloseHandle(handle);
    fail(error == ERROR_CANT_ACCESS_FILE ? "not trusted, a link:" : "cannot open", dir,
         base::windowsError(error));
  }
  return handle;
}

}  // namespace

HeldFolder HeldFolder::open(const fs::path& dir) {
  HeldFolder folder;
  folder.path_ = dir;
  folder.handle_ = openChecked(dir);
  runHeldFolderHook(dir);
  return folder;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) {
  other.handle_ = nullptr;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    release();
    path_ = std::move(other.path_);
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() noexcept {
  if (handle_ != nullptr) CloseHandle(handle_);
  handle_ = nullptr;
}

HeldFolder HeldFolder::openFolder(const fs::path& name) const {
  HeldFolder folder;
  folder.path_ = path_ / name / "";
  // The folder above is pinned: the path leads where it led when checked.
  if (held()) folder.handle_ = openChecked(folder.path_);
  runHeldFolderHook(folder.path_);
  return folder;
}

bool HeldFolder::held() const { return handle_ != nullptr; }

base::HeldFolderRef HeldFolder::ref() const { return handle_; }

std::vector<fs::path> HeldFolder::names() const {
  if (!held()) fail("cannot list", path_, base::windowsError(ERROR_PATH_NOT_FOUND));
  // The held handle is the only one that may list the folder: it is held
  // with DELETE access, which others may not share.
  std::vector<base::ListedEntry> entries;
  if (DWORD error = base::listEntries(handle_, entries))
    fail("cannot list", path_, base::windowsError(error));
  std::vector<fs::path> found;
  found.reserve(entries.size());
  for (base::ListedEntry& entry : entries) found.emplace_back(std::move(entry.name));
  return found;
}

base::EntryType HeldFolder::typeOf(const fs::path& name) const noexcept {
  if (!held()) return base::EntryType::kMissing;
  return base::entryTypeOf(path_ / name);
}

void HeldFolder::deleteFile(const fs::path& name) const {
  if (!held()) fail("cannot delete", path_ / name, base::windowsError(ERROR_PATH_NOT_FOUND));
  if (std::error_code error = base::removeNonFolderIn(handle_, name)) {
    fail("cannot delete", path_ / name, error);
  }
}

void HeldFolder::removeIfEmpty() {
  if (!held() || !names().empty()) return;
  // Others cannot delete the folder while it is held, and the holder can
  // only through its own handle; an entry made meanwhile keeps it.
  const bool marked = base::markForDeletion(handle_);
  const DWORD error = marked ? ERROR_SUCCESS : GetLastError();
  release();
  if (!marked && error != ERROR_DIR_NOT_EMPTY) fail("cannot remove", path_, base::windowsError(error));
}

}  // namespace quillmere
