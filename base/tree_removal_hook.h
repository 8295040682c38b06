// The test hook of the tree removal, as the walks call it.
#ifndef BASE_TREE_REMOVAL_HOOK_H_
#define BASE_TREE_REMOVAL_HOOK_H_

#include <filesystem>

namespace base {

void runTreeRemovalHook(const std::filesystem::path& entry);

}  // namespace base

#endif  // BASE_TREE_REMOVAL_HOOK_H_
