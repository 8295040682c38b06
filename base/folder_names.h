#ifndef BASE_FOLDER_NAMES_H_
#define BASE_FOLDER_NAMES_H_

#include <filesystem>
#include <system_error>
#include <vector>

namespace base {

// The names of every entry of the folder `dir` but "." and "..", in the
// order the system gives them. `dir` itself must be a real folder: a link or
// junction in its place is refused (the listing fails), so nothing behind
// it is read. Opening never blocks. Sets `error` and returns nothing on
// failure; a trailing separator or "." is ignored.
std::vector<std::filesystem::path> folderNames(const std::filesystem::path& dir, std::error_code& error);

}  // namespace base

#endif  // BASE_FOLDER_NAMES_H_
