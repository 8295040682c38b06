/*
 * On POSIX, removal defers wholly to std::filesystem::remove_all.
 */
#include "remove_tree.h"

std::uintmax_t RemoveTree(const std::filesystem::path& path, std::error_code& error) {
  return std::filesystem::remove_all(path, error);
}
