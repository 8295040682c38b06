/*
 * Removes a tree on Windows by walking it here, with each entry's find-data attributes deciding
 * whether it is emptied first. RemoveTree reads the root's attributes, then RemoveEntry and
 * RemoveContents recurse into each other. They share one running count and one error code, and the
 * first failure stops the whole walk.
 */
#include "remove_tree.h"

#include <windows.h>

#include <string>
#include <vector>

#include "scoped_handle_win.h"

// mingw's std::filesystem::remove_all cannot tell a symbolic link or junction
// from a folder and empties its target, so the tree is walked here, with the
// entries' own attributes deciding whether a folder is entered.

namespace {

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

bool RemoveEntry(const std::wstring& path, DWORD attributes, std::uintmax_t& removed,
                 std::error_code& error);

bool RemoveContents(const std::wstring& folder, std::uintmax_t& removed, std::error_code& error) {
  std::wstring prefix = folder;
  // A separator is added only when missing, so a folder path that already ends in one is not
  // doubled.
  if (!prefix.empty() && prefix.back() != L'\\' && prefix.back() != L'/') prefix += L'\\';

  struct Child {
    std::wstring path;
    DWORD attributes;
  };
  // All children are listed before any is removed, so the find handle closes at the end of this
  // block, before the recursion starts.
  std::vector<Child> children;
  {
    WIN32_FIND_DATAW data;
    ScopedFind find(FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &data,
                                     FindExSearchNameMatch, /*lpSearchFilter=*/nullptr,
                                     /*dwAdditionalFlags=*/0));
    if (!find.valid()) {
      // A search that matches nothing counts as an empty folder, not an error.
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return true;
      error = LastError();
      return false;
    }
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") children.push_back({prefix + name, data.dwFileAttributes});
    } while (FindNextFileW(find.get(), &data));
    // FindNextFileW returning false ends the loop; only ERROR_NO_MORE_FILES means the listing
    // finished.
    if (GetLastError() != ERROR_NO_MORE_FILES) {
      error = LastError();
      return false;
    }
  }
  for (const Child& child : children) {
    if (!RemoveEntry(child.path, child.attributes, removed, error)) return false;
  }
  return true;
}

bool RemoveEntry(const std::wstring& path, DWORD attributes, std::uintmax_t& removed,
                 std::error_code& error) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A reparse point with the directory bit is removed as a folder but never emptied, so its
  // target's contents stay.
  if (folder && !link && !RemoveContents(path, removed, error)) return false;
  // A folder link goes with RemoveDirectoryW, which leaves its target alone.
  const BOOL done = folder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  if (!done) {
    error = LastError();
    return false;
  }
  ++removed;
  return true;
}

}  // namespace

std::uintmax_t RemoveTree(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  std::uintmax_t removed = 0;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing root or parent removes nothing and is no error, as with remove_all.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) error = LastError();
    return 0;
  }
  // The returned flag is dropped because any failure is already held in `error`.
  RemoveEntry(path.wstring(), attributes, removed, error);
  return removed;
}
