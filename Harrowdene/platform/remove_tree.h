#ifndef HARROWDENE_PLATFORM_REMOVE_TREE_H_
#define HARROWDENE_PLATFORM_REMOVE_TREE_H_

#include <cstdint>
#include <filesystem>
#include <system_error>

// Removes `path` and everything below it, content first, like
// std::filesystem::remove_all with an error code: a missing path removes
// nothing and is no error; a symbolic link or junction is removed itself and
// never entered; read-only entries are not made writable; the first error
// ends the removal and what was removed stays removed. Returns the number of
// entries removed (unreliable after an error).
std::uintmax_t RemoveTree(const std::filesystem::path& path, std::error_code& error);

#endif  // HARROWDENE_PLATFORM_REMOVE_TREE_H_
