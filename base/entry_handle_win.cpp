#include "base/entry_handle_win.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>

namespace base {

namespace {

// A folder open for listing cannot be renamed or deleted by others while the
// handle lives, nor can the folders above it: the children opened meanwhile
// are found where it was listed.
DWORD shareModeFor(DWORD access) {
  return (access & kForListing) != 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                     : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

// NtCreateFile's FILE_OPEN of `name` relative to `root`, as openEntryAt
// opens: the entry itself, never what a link in its place points to.
HANDLE openRelative(HANDLE root, const void* name, USHORT nameBytes, DWORD access, DWORD shareMode,
                    ULONG options) {
  UNICODE_STRING text;
  text.Buffer = static_cast<PWSTR>(const_cast<void*>(name));
  text.Length = nameBytes;
  text.MaximumLength = nameBytes;
  OBJECT_ATTRIBUTES attributes;
  // Case-insensitive, as Win32 opens by name.
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, root, /*SecurityDescriptor=*/nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = nullptr;
  const NTSTATUS result = NtCreateFile(
      &handle, access | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status, /*AllocationSize=*/nullptr,
      /*FileAttributes=*/0, shareMode, FILE_OPEN,
      options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT,
      /*EaBuffer=*/nullptr, /*EaLength=*/0);
  if (!NT_SUCCESS(result)) {
    SetLastError(RtlNtStatusToDosError(result));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

// Not in the headers the toolchain gives to programs.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE FileHandle, HANDLE Event, PVOID ApcRoutine,
                                               PVOID ApcContext, PIO_STATUS_BLOCK IoStatusBlock,
                                               PVOID FileInformation, ULONG Length,
                                               FILE_INFORMATION_CLASS FileInformationClass,
                                               BOOLEAN ReturnSingleEntry, PUNICODE_STRING FileName,
                                               BOOLEAN RestartScan);

HANDLE openEntryAt(HANDLE folder, const std::wstring& name, DWORD access) {
  // Longer than any one name may be.
  if (name.size() > 32767) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  return openRelative(folder, name.data(), static_cast<USHORT>(name.size() * sizeof(wchar_t)), access,
                      shareModeFor(access), /*options=*/0);
}

HANDLE openFolderById(HANDLE onVolume, ULONGLONG fileId, DWORD access) {
  return openRelative(onVolume, &fileId, sizeof fileId, access, shareModeFor(access),
                      FILE_OPEN_BY_FILE_ID | FILE_DIRECTORY_FILE);
}

bool identityOf(HANDLE handle, EntryIdentity& identity) {
  // Asks for nothing that needs the entry's path: wine cannot make a path
  // longer than the Unix limit, whereas it reads these through the handle.
  FILE_BASIC_INFO basic;
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
      GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.attributes = basic.FileAttributes;
    // The volume's serial as GetFileInformationByHandle gives it, and the
    // file id as a folder listing gives it.
    identity.volume = static_cast<DWORD>(id.VolumeSerialNumber);
    ULONGLONG fileId;
    static_assert(sizeof id.FileId.Identifier >= sizeof fileId, "a file id holds 64 bits");
    std::memcpy(&fileId, id.FileId.Identifier, sizeof fileId);
    identity.fileId = fileId;
    return true;
  }
  // Systems and file systems without 128-bit file ids.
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
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, kind, buffer.data(), bufferBytes)) {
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

DWORD listEntry(HANDLE folder, const std::wstring& name, ListedEntry& entry, DWORD& volume) {
  // A listing of its own, from the start, whatever the caller's handle has
  // read or may read; opened as the same folder (an empty name), and
  // sharing all, as the caller may hold that folder in any way.
  const HANDLE listing =
      openRelative(folder, L"", /*nameBytes=*/0, kForListing,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, /*options=*/FILE_DIRECTORY_FILE);
  if (listing == INVALID_HANDLE_VALUE) return GetLastError();
  EntryIdentity identity;
  DWORD error = identityOf(listing, identity) ? 0 : GetLastError();
  std::vector<ULONGLONG> buffer((sizeof(FILE_ID_BOTH_DIR_INFO) + 2 * name.size() + 16) / sizeof(ULONGLONG));
  if (error == 0) {
    UNICODE_STRING pattern;
    pattern.Buffer = const_cast<PWSTR>(name.c_str());
    pattern.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    pattern.MaximumLength = pattern.Length;
    IO_STATUS_BLOCK status;
    const NTSTATUS result = NtQueryDirectoryFile(
        listing, /*Event=*/nullptr, /*ApcRoutine=*/nullptr, /*ApcContext=*/nullptr, &status, buffer.data(),
        static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)), FileIdBothDirectoryInformation,
        /*ReturnSingleEntry=*/TRUE, &pattern, /*RestartScan=*/TRUE);
    if (!NT_SUCCESS(result)) error = RtlNtStatusToDosError(result);
    // No match is a missing entry, whichever way the system words it.
    if (error == ERROR_NO_MORE_FILES) error = ERROR_FILE_NOT_FOUND;
  }
  CloseHandle(listing);
  if (error != 0) return error;
  const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
  entry = ListedEntry{std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t)),
                      info->FileAttributes, static_cast<ULONGLONG>(info->FileId.QuadPart)};
  volume = identity.volume;
  return 0;
}

bool markForDeletion(HANDLE entry) {
  FILE_DISPOSITION_INFO disposition{/*DeleteFile=*/TRUE};
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool isRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !isLink(attributes);
}

}  // namespace base
