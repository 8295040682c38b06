#include "base/tree_removal.h"

#include "base/tree_removal_hook.h"

namespace base {

namespace {

using Hook = std::function<void(const std::filesystem::path& name, std::size_t depth)>;

Hook& hookSlot() {
  static Hook hook;
  return hook;
}

}  // namespace

void setTreeRemovalHook(Hook hook) { hookSlot() = std::move(hook); }

void runTreeRemovalHook(const std::filesystem::path::value_type* name, std::size_t depth) {
  // The walks call this for every entry: no path is made unless a test asks.
  if (hookSlot()) hookSlot()(std::filesystem::path(name), depth);
}

}  // namespace base
