#include "folder_ops.h"

#include <system_error>

#include "base/entry_type.h"
#include "base/folder_names.h"
#include "base/tree_removal.h"
#include "job_error.h"

namespace quillmere {

namespace fs = std::filesystem;

bool isFolder(const fs::path& path) noexcept { return base::entryTypeOf(path) == base::EntryType::kFolder; }

bool isFile(const fs::path& path) noexcept { return base::entryTypeOf(path) == base::EntryType::kFile; }

std::vector<fs::path> listFolder(const fs::path& dir) {
  std::error_code error;
  std::vector<fs::path> names = base::folderNames(dir, error);
  if (error) fail("cannot list", dir, error);
  return names;
}

void removeTree(const fs::path& dir) noexcept {
  try {
    base::removeFolderTree(dir, base::OnFailure::kGoOn);
  } catch (...) {
    // Only a failed allocation can land here; a tree removal never fails.
  }
}

void deleteFile(const fs::path& file) {
  if (std::error_code error = base::removeNonFolder(file)) fail("cannot delete", file, error);
}

void removeEntry(const fs::path& path) {
  switch (base::entryTypeOf(path)) {
    case base::EntryType::kFolder:
      removeTree(path);
      break;
    case base::EntryType::kFile:
    case base::EntryType::kOther:
      deleteFile(path);
      break;
    case base::EntryType::kMissing:
      break;
  }
}

}  // namespace quillmere
