#include "Harrowdene/operations.h"
#include "Harrowdene/platform/path_text.h"
#include "base/tree_removal.h"

namespace harrowdene {

bool DeleteFolderTree(const char* pathText) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  const base::Removal removal = base::removeFolderTree(*path, base::OnFailure::kStop);
  // Removing nothing counts as failure too: the caller asked for a removal.
  return !removal.error && removal.removed != 0;
}

}  // namespace harrowdene
