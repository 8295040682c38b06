/*
 * Lists a folder on POSIX by opening it relative to the working folder with O_NOFOLLOW and
 * O_DIRECTORY, then reading names from that descriptor, so a link or non-folder in its place fails
 * the open and nothing behind it is read.
 */
#include "base/folder_names.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "base/folder_fd_posix.h"
#include "base/path_tail.h"
#include "base/scoped_fd_posix.h"
#include "base/system_error.h"

namespace base {

namespace fs = std::filesystem;

std::vector<fs::path> folderNames(const fs::path& dir, std::error_code& error) {
  error.clear();
  std::vector<fs::path> result;
  ScopedFd folder(openFolderAt(AT_FDCWD, withoutTrailingDots(dir).c_str()));
  if (folder.get() < 0) {
    error = posixError(errno);
    return result;
  }
  std::vector<std::string> names;
  // The descriptor stays owned by folder, so it is closed on every return.
  if (int failure = readFolderNames(folder.get(), names)) {
    error = posixError(failure);
    return result;
  }
  result.reserve(names.size());
  for (std::string& name : names) result.emplace_back(std::move(name));
  return result;
}

}  // namespace base
