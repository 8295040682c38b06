#include "base/entry_handle_win.h"

#include <cstddef>

namespace base {

HANDLE openEntry(const std::wstring& path, DWORD access) {
  // A folder open for listing cannot be renamed or deleted by others while
  // the handle lives, nor can the folders above it: the children opened by
  // path meanwhile are found where it was listed.
  const DWORD shareMode = (access & kForListing) != 0
                              ? FILE_SHARE_READ | FILE_SHARE_WRITE
                              : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  return CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, shareMode,
                     /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                     /*hTemplateFile=*/nullptr);
}

bool identityOf(HANDLE handle, EntryIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  identity.attributes = info.dwFileAttributes;
  identity.volume = info.dwVolumeSerialNumber;
  identity.fileId = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

DWORD listEntries(HANDLE folder, std::vector<ListedEntry>& entries) {
  // Room for many entries per call; 8-byte aligned, as the records are.
  std::vector<ULONGLONG> buffer(64 * 1024 / sizeof(ULONGLONG));
  const DWORD bufferBytes = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, FileIdBothDirectoryInfo, buffer.data(), bufferBytes)) {
      const DWORD error = GetLastError();
      // An empty drive root has not even "." and ".." to give.
      return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    const unsigned char* at = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        entries.push_back(
            {std::move(name), info->FileAttributes, static_cast<ULONGLONG>(info->FileId.QuadPart)});
      }
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
}

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isLink(attributes);
}

}  // namespace base
