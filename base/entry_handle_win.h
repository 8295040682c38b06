// Folder entries as open handles that never go through a link or junction,
// so that what is examined, listed and deleted is one and the same entry.
#ifndef BASE_ENTRY_HANDLE_WIN_H_
#define BASE_ENTRY_HANDLE_WIN_H_

#include <windows.h>

#include <string>
#include <vector>

namespace base {

// What an entry is opened for, beside reading its attributes.
enum EntryAccess : DWORD {
  kForListing = FILE_LIST_DIRECTORY,
  kForDeletion = DELETE,
};

// Opens the entry `name` (one component) of the folder open as `folder`
// itself (a link or junction is opened, not its target) with `access`, a
// combination of the above. Others may read and write it meanwhile, and
// delete it unless it is open for listing. Opened relative to the handle,
// so that neither the depth of the folder nor the length of its path limits
// it. INVALID_HANDLE_VALUE with the last error set on failure.
HANDLE openEntryAt(HANDLE folder, const std::wstring& name, DWORD access);

// Opens the folder whose file id on the volume of `onVolume` (any handle
// there) is `fileId`, with `access` as above. Not to be taken for the
// folder expected until its identity is checked.
HANDLE openFolderById(HANDLE onVolume, ULONGLONG fileId, DWORD access);

// Who an open entry is: its own attributes and its identity on its volume.
struct EntryIdentity {
  DWORD attributes = 0;
  DWORD volume = 0;
  ULONGLONG fileId = 0;
};
bool identityOf(HANDLE handle, EntryIdentity& identity);

// One entry of a folder as its listing gives it.
struct ListedEntry {
  std::wstring name;
  DWORD attributes;
  ULONGLONG fileId;
};

// Appends the entries of the folder open as `folder` but "." and "..",
// read through the handle itself from the first entry on, however often the
// handle was listed before. 0 or the error that ended the listing.
DWORD listEntries(HANDLE folder, std::vector<ListedEntry>& entries);

// The entry `name` of the folder open as `folder`, as a listing of that
// folder gives it (wine shows a Unix link as a link only there), with the
// folder's own volume: 0 or the error (ERROR_FILE_NOT_FOUND when missing).
DWORD listEntry(HANDLE folder, const std::wstring& name, ListedEntry& entry, DWORD& volume);

// Marks the entry open as `entry` (opened with DELETE access) to be deleted
// once its last handle closes. False with the last error set on failure.
bool markForDeletion(HANDLE entry);

bool isLink(DWORD attributes);
bool isRealFolder(DWORD attributes);

}  // namespace base

#endif  // BASE_ENTRY_HANDLE_WIN_H_
