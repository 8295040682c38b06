// For tests on folder trees: read-only files and links to folders, made the
// same way in both lanes.
#ifndef QUILLMERE_CORE_TESTDATA_FOLDER_FIXTURES_H_
#define QUILLMERE_CORE_TESTDATA_FOLDER_FIXTURES_H_

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "base/scoped_handle_win.h"
#endif

namespace folder_fixtures {

// Sets the read-only attribute on Windows; elsewhere clears the write bits,
// which the folder operations read as read-only.
inline void makeReadOnly(const std::filesystem::path& file) {
  using std::filesystem::perms;
  std::filesystem::permissions(file, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
}

// A symbolic link at `link` to the folder `target`, or false where the
// system makes none (wine reports success and makes nothing, hence the check).
inline bool makeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link) {
#ifdef _WIN32
  const DWORD allowUnprivilegedCreate = 0x2;  // not in every SDK's headers
  CreateSymbolicLinkW(link.c_str(), target.c_str(),
                      /*dwFlags=*/SYMBOLIC_LINK_FLAG_DIRECTORY | allowUnprivilegedCreate);
  DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ec;
  std::filesystem::create_directory_symlink(target, link, ec);
  return !ec;
#endif
}

#ifdef _WIN32
// Holds `file` open without any sharing, as another process might, so that
// the system refuses to delete it.
inline ScopedHandle holdExclusively(const std::filesystem::path& file) {
  return ScopedHandle(CreateFileW(file.c_str(), GENERIC_READ, /*dwShareMode=*/0,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
}
#endif

}  // namespace folder_fixtures

#endif  // QUILLMERE_CORE_TESTDATA_FOLDER_FIXTURES_H_
