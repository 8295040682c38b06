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

// Opens the entry at `path` itself (FILE_FLAG_OPEN_REPARSE_POINT: a link or
// junction is opened, not its target) with `access`, a combination of the
// above. Others may read and write it meanwhile, and delete it unless it is
// open for listing.
HANDLE openEntry(const std::wstring& path, DWORD access);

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
// read through the handle itself. 0 or the error that ended the listing.
DWORD listEntries(HANDLE folder, std::vector<ListedEntry>& entries);

bool isLink(DWORD attributes);
bool isRealFolder(DWORD attributes);

}  // namespace base

#endif  // BASE_ENTRY_HANDLE_WIN_H_
