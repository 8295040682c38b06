// The test hook of the tree removal, as the walks call it.
#ifndef BASE_TREE_REMOVAL_HOOK_H_
#define BASE_TREE_REMOVAL_HOOK_H_

#include <cstddef>
#include <filesystem>

namespace base {

// `name` is the entry's name in its folder, `depth` its distance from the
// top of the tree (0 for the top itself).
void runTreeRemovalHook(const std::filesystem::path::value_type* name, std::size_t depth);

}  // namespace base

#endif  // BASE_TREE_REMOVAL_HOOK_H_
