#include "base/entry_type.h"

#include <windows.h>

#include "base/path_tail.h"

namespace base {

EntryType entryTypeOf(const std::filesystem::path& path) noexcept {
  try {
    // The attributes of a link or junction are its own, whatever it points to.
    const DWORD attributes = GetFileAttributesW(withoutTrailingDots(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryType::kMissing;
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) return EntryType::kOther;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryType::kFolder;
    return EntryType::kFile;
  } catch (...) {
    return EntryType::kMissing;  // no memory for the path's copy
  }
}

}  // namespace base
