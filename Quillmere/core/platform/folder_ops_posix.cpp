#include "folder_ops.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "job_error.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
  throw JobError(std::string(what) + " " + path.string() + ": " +
                 std::error_code(error, std::generic_category()).message());
}

// Windows refuses to delete a read-only file, even for an administrator, and
// the jobs count on that; a file its owner may not write stands in for one.
bool isReadOnly(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0;
}

// Unlinks a non-folder entry the way DeleteFileW would; 0 or an errno value.
int unlinkEntry(const fs::path& path, const struct stat& info) {
  if (isReadOnly(info)) return EACCES;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// A trailing "/" would make lstat look through a link to a folder.
fs::path withoutTrailingSlash(const fs::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

void removeTreeAt(const fs::path& path) noexcept {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    // Files and links alike: a link goes itself, never what it points to.
    unlinkEntry(path, info);
    return;
  }
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      try {
        removeTreeAt(path / name);
      } catch (...) {
        // Out of memory for a path: leave that entry and go on.
      }
    }
    ::closedir(dir);
  }
  ::rmdir(path.c_str());
}

}  // namespace

bool isFolder(const fs::path& path) noexcept {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const fs::path& path) noexcept {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<fs::path> listFolder(const fs::path& dir) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) fail("cannot list", dir, errno);
  std::vector<fs::path> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(handle);
    if (entry == nullptr) {
      int error = errno;
      ::closedir(handle);
      if (error != 0) fail("cannot list", dir, error);
      return names;
    }
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(std::move(name));
  }
}

void removeTree(const fs::path& dir) noexcept {
  try {
    removeTreeAt(withoutTrailingSlash(dir));
  } catch (...) {
    // Only a failed allocation can land here; a tree removal never fails.
  }
}

void deleteFile(const fs::path& file) {
  struct stat info;
  if (::lstat(file.c_str(), &info) != 0) fail("cannot delete", file, errno);
  if (S_ISDIR(info.st_mode)) fail("cannot delete", file, EISDIR);
  if (int error = unlinkEntry(file, info)) fail("cannot delete", file, error);
}

void removeEmptyFolder(const fs::path& dir) {
  if (::rmdir(dir.c_str()) != 0) fail("cannot remove", dir, errno);
}
