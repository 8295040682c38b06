#include "operations.h"
#include "platform/path_text.h"
#include "platform/remove_tree.h"

bool DeleteFolderTree(const char* pathText) {
  std::optional<std::filesystem::path> path = WidePath(pathText);
  if (!path) return false;
  std::error_code error;
  const std::uintmax_t removed = RemoveTree(*path, error);
  // Removing nothing counts as failure too: the caller asked for a removal.
  return !error && removed != 0;
}
