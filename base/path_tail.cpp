/*
 * Trims a path's tail so its last component is found as itself, and checks that a name is one
 * folder entry.
 */
#include "base/path_tail.h"

namespace base {

namespace fs = std::filesystem;

namespace {

bool isSeparator(fs::path::value_type c) {
  return c == '/' || (fs::path::preferred_separator == '\\' && c == '\\');
}

}  // namespace

fs::path withoutTrailingDots(const fs::path& path) {
  fs::path::string_type text = path.native();
  // The root's own separator stays: "/" or the one after a drive's colon.
  auto isRootSeparator = [&text](size_t at) {
    return at == 0 || (fs::path::preferred_separator == '\\' && at == 2 && text[1] == ':');
  };
  for (;;) {
    const size_t size = text.size();
    // For "a/b/./" the loop drops "/", then ".", then "/", leaving "a/b"; for "/" it stops at
    // once, as that separator is the root's.
    if (size > 0 && isSeparator(text[size - 1]) && !isRootSeparator(size - 1)) {
      text.pop_back();
    } else if (size >= 2 && text[size - 1] == '.' && isSeparator(text[size - 2])) {
      text.pop_back();
    } else {
      return fs::path(text);
    }
  }
}

bool isOneName(const fs::path& name) {
  return !name.empty() && name != "." && name != ".." && !name.has_parent_path();
}

}  // namespace base
