#include "base/folder_names.h"

#include <string>

#include "base/entry_handle_win.h"
#include "base/path_tail.h"
#include "base/scoped_handle_win.h"
#include "base/system_error.h"

namespace base {

namespace fs = std::filesystem;

std::vector<fs::path> folderNames(const fs::path& dir, std::error_code& error) {
  error.clear();
  std::vector<fs::path> result;
  auto fail = [&error, &result](DWORD code) {
    error = windowsError(code);
    return result;
  };
  const std::wstring path = withoutTrailingDots(dir).native();
  // The entry's own attributes first: wine opens a Unix link's target even
  // when asked for the link, and only the path shows the link.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(GetLastError());
  if (isLink(attributes)) return fail(ERROR_CANT_ACCESS_FILE);
  ScopedHandle folder(openEntry(path, kForListing));
  if (!folder.valid()) return fail(GetLastError());
  EntryIdentity identity;
  if (!identityOf(folder.get(), identity)) return fail(GetLastError());
  // A link or junction in the folder's place is not listed through.
  if (isLink(identity.attributes)) return fail(ERROR_CANT_ACCESS_FILE);
  if (!isRealFolder(identity.attributes)) return fail(ERROR_DIRECTORY);
  std::vector<ListedEntry> entries;
  if (DWORD code = listEntries(folder.get(), entries)) return fail(code);
  result.reserve(entries.size());
  for (ListedEntry& entry : entries) result.emplace_back(std::move(entry.name));
  return result;
}

}  // namespace base
