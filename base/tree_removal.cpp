#include "base/tree_removal.h"

#include "base/tree_removal_hook.h"

namespace base {

namespace {

std::function<void(const std::filesystem::path&)>& hookSlot() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

}  // namespace

void setTreeRemovalHook(std::function<void(const std::filesystem::path& entry)> hook) {
  hookSlot() = std::move(hook);
}

void runTreeRemovalHook(const std::filesystem::path& entry) {
  if (hookSlot()) hookSlot()(entry);
}

}  // namespace base
