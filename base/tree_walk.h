// The walk that the tree removals of both systems share: a loop over an
// explicit stack of levels, never a call per level, so that no depth can
// exhaust a thread's stack.
#ifndef BASE_TREE_WALK_H_
#define BASE_TREE_WALK_H_

#include <cstddef>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "base/tree_removal.h"

namespace base {

// `System` derives from TreeWalk<System, Level, Entry> and gives
//   bool visit(folder, const Entry& entry): removes the entry `entry` of the
//     open `folder` if it is no folder, or pushes a Level for it and its
//     entries onto pending_ if it is one;
//   bool leave(): removes the folder of the deepest level, which the walk
//     has emptied as far as it could, and pops it;
// each false when the walk must end. A Level has `held`, the folder as open
// (or closed to keep the bound), and `firstPending`, where its entries
// start in pending_: the entries still to visit of all levels are in one
// list, a level's above those of the levels below it.
template <typename System, typename Level, typename Entry>
class TreeWalk {
 public:
  explicit TreeWalk(OnFailure onFailure) : onFailure_(onFailure) {}
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  const Removal& result() const { return result_; }

  // Records the first failure; whether the walk goes on past it. The walk's
  // own resources running out is no entry to pass by: it ends the walk.
  bool goesOnPast(std::error_code error, bool outOfResources) {
    if (!result_.error) result_.error = error;
    if (outOfResources) {
      result_.outOfResources = true;
      return false;
    }
    return onFailure_ == OnFailure::kGoOn;
  }

 protected:
  ~TreeWalk() = default;

  // Removes `top`, an entry of the open `folder`, and everything below it.
  // A failed allocation records `outOfMemory`.
  template <typename Folder>
  void walkFrom(Folder folder, const Entry& top, std::error_code outOfMemory) {
    System& system = static_cast<System&>(*this);
    try {
      if (!system.visit(folder, top)) return;
      while (!levels_.empty()) {
        const Level& level = levels_.back();
        if (pending_.size() > level.firstPending) {
          const Entry next = std::move(pending_.back());
          pending_.pop_back();
          if (!system.visit(level.held, next)) return;
        } else if (!system.leave()) {
          return;
        }
      }
    } catch (const std::bad_alloc&) {
      goesOnPast(outOfMemory, /*outOfResources=*/true);
    }
  }

  void countRemoved() { ++result_.removed; }

  std::vector<Level> levels_;
  std::size_t firstOpen_ = 0;  // levels_ from here on are held open
  std::vector<Entry> pending_;

 private:
  OnFailure onFailure_;
  Removal result_;
};

}  // namespace base

#endif  // BASE_TREE_WALK_H_
