#ifndef BASE_ENTRY_TYPE_H_
#define BASE_ENTRY_TYPE_H_

#include <filesystem>

namespace base {

// What a folder entry is by itself, never by what a link points to.
enum class EntryType {
  kMissing,  // nothing there, or it cannot be examined
  kFolder,   // a real folder, not a link or junction to one
  kFile,     // an ordinary file, not a link to one
  kOther,    // a symbolic link, junction or other reparse point, FIFO, socket, device
};

// Examines `path` without following a link in its last component (lstat; on
// Windows the entry's own attributes) and without opening it, so that a FIFO
// cannot block. A trailing separator or "." is ignored. Never throws.
EntryType entryTypeOf(const std::filesystem::path& path) noexcept;

}  // namespace base

#endif  // BASE_ENTRY_TYPE_H_
