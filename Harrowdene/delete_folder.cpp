#include "base/tree_removal.h"
#include "operations.h"
#include "platform/path_text.h"

bool DeleteFolderTree(const char* pathText) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  const Removal removal = removeFolderTree(*path, OnFailure::kStop);
  // Removing nothing counts as failure too: the caller asked for a removal.
  return !removal.error && removal.removed != 0;
}
