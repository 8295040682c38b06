#include "folder_ops.h"

#include <windows.h>

#include "base/path_tail.h"
#include "base/system_error.h"
#include "job_error.h"

namespace quillmere {

namespace fs = std::filesystem;

void removeEmptyFolder(const fs::path& dir) {
  if (!RemoveDirectoryW(dir.c_str())) fail("cannot remove", dir, base::windowsError(GetLastError()));
}

void guardScratchFolder(const fs::path& dir) {
  // Who may write "C:\temp" is up to its ACL; what the jobs can check is
  // that it is no junction or link to somewhere else. The listings and
  // removals check every handle they open.
  const DWORD attributes = GetFileAttributesW(base::withoutTrailingDots(dir).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    fail("not trusted, a link:", dir, base::windowsError(ERROR_CANT_ACCESS_FILE));
  }
}

}  // namespace quillmere
