#include "folder_ops.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "job_error.h"
#include "scoped_handle_win.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, DWORD error) {
  throw JobError(std::string(what) + " " + path.u8string() + ": " +
                 std::error_code(static_cast<int>(error), std::system_category()).message());
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring joined(const std::wstring& dir, const std::wstring& name) {
  if (!dir.empty() && !isSeparator(dir.back())) return dir + L'\\' + name;
  return dir + name;
}

// "C:\x\" names the same folder as "C:\x", but "C:\" must keep its separator.
std::wstring withoutTrailingSeparator(std::wstring path) {
  while (path.size() > 1 && isSeparator(path.back()) && path[path.size() - 2] != L':') {
    path.pop_back();
  }
  return path;
}

bool isDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Calls `visit(name, attributes)` for each entry but "." and ".."; returns
// 0 or the error that ended the search early.
template <typename Visit>
DWORD forEachEntry(const std::wstring& dir, Visit visit) {
  WIN32_FIND_DATAW data;
  ScopedFindHandle search(FindFirstFileExW(joined(dir, L"*").c_str(),
                                           /*fInfoLevelId=*/FindExInfoBasic, &data,
                                           /*fSearchOp=*/FindExSearchNameMatch,
                                           /*lpSearchFilter=*/nullptr, /*dwAdditionalFlags=*/0));
  if (!search.valid()) {
    DWORD error = GetLastError();
    // A drive's root has no "." or "..": an empty one finds nothing at all.
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  do {
    if (!isDot(data.cFileName)) visit(std::wstring(data.cFileName), data.dwFileAttributes);
  } while (FindNextFileW(search.get(), &data));
  DWORD error = GetLastError();
  return error == ERROR_NO_MORE_FILES ? 0 : error;
}

// A reparse point (symbolic link or junction) is removed itself and never
// entered, whatever it points to; read-only attributes are left as they are,
// so such a file stays.
void removeEntry(const std::wstring& path, DWORD attributes) {
  bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    forEachEntry(path, [&path](const std::wstring& name, DWORD inner) {
      removeEntry(joined(path, name), inner);
    });
  }
  if (folder) {
    RemoveDirectoryW(path.c_str());
  } else {
    DeleteFileW(path.c_str());
  }
}

}  // namespace

bool isFolder(const fs::path& path) noexcept {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isFile(const fs::path& path) noexcept {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

std::vector<fs::path> listFolder(const fs::path& dir) {
  std::vector<fs::path> names;
  DWORD error = forEachEntry(dir.native(), [&names](const std::wstring& name, DWORD) {
    names.emplace_back(name);
  });
  if (error != 0) fail("cannot list", dir, error);
  return names;
}

void removeTree(const fs::path& dir) noexcept {
  try {
    std::wstring path = withoutTrailingSeparator(dir.native());
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) removeEntry(path, attributes);
  } catch (...) {
    // Only a failed allocation can land here; a tree removal never fails.
  }
}

void deleteFile(const fs::path& file) {
  if (!DeleteFileW(file.c_str())) fail("cannot delete", file, GetLastError());
}

void removeEmptyFolder(const fs::path& dir) {
  if (!RemoveDirectoryW(dir.c_str())) fail("cannot remove", dir, GetLastError());
}
