#include "base/folder_names.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "base/folder_fd_posix.h"
#include "base/path_tail.h"

namespace fs = std::filesystem;

std::vector<fs::path> folderNames(const fs::path& dir, std::error_code& error) {
  error.clear();
  std::vector<fs::path> result;
  FolderFd folder(openFolderAt(AT_FDCWD, withoutTrailingDots(dir).c_str()));
  if (folder.get() < 0) {
    error.assign(errno, std::generic_category());
    return result;
  }
  std::vector<std::string> names;
  if (int failure = readFolderNames(folder.get(), names)) {
    error.assign(failure, std::generic_category());
    return result;
  }
  result.reserve(names.size());
  for (std::string& name : names) result.emplace_back(std::move(name));
  return result;
}
