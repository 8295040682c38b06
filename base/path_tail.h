#ifndef BASE_PATH_TAIL_H_
#define BASE_PATH_TAIL_H_

#include <filesystem>

namespace base {

// `path` without trailing separators and trailing "." components: "a/b/",
// "a/b/." and "a/b/./" all name "a/b". Looked up with such a tail, a link
// would be followed to its target; without it, the link itself is found.
// A root ("/", "C:\") keeps its separator.
std::filesystem::path withoutTrailingDots(const std::filesystem::path& path);

// Whether `name` names one entry in a folder: one component, neither "."
// nor "..".
bool isOneName(const std::filesystem::path& name);

}  // namespace base

#endif  // BASE_PATH_TAIL_H_
