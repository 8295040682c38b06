/*
 * Classifies an entry on POSIX with lstat on the path stripped of trailing separators and ".", so
 * a link in the last component is seen as itself.
 */
#include "base/entry_type.h"

#include <sys/stat.h>

#include "base/path_tail.h"

namespace base {

EntryType entryTypeOf(const std::filesystem::path& path) noexcept {
  try {
    struct stat info;
    // Any lstat failure, not only ENOENT, counts as missing.
    if (::lstat(withoutTrailingDots(path).c_str(), &info) != 0) return EntryType::kMissing;
    if (S_ISDIR(info.st_mode)) return EntryType::kFolder;
    if (S_ISREG(info.st_mode)) return EntryType::kFile;
    return EntryType::kOther;
  } catch (...) {
    return EntryType::kMissing;  // no memory for the path's copy
  }
}

}  // namespace base
