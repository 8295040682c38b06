// Links to folders for tests, in both lanes. Under wine (8), which makes
// neither symbolic links nor junctions, a Unix symbolic link made with ln
// stands in: wine shows it as a reparse point.
#ifndef QUILLMERE_TEST_SUPPORT_FOLDER_LINKS_H_
#define QUILLMERE_TEST_SUPPORT_FOLDER_LINKS_H_

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>
#endif

namespace folder_links {

enum class LinkKind { None, Real, WineUnixLink };

#ifdef _WIN32
inline bool isReparsePoint(const std::filesystem::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction: a folder whose reparse data points at `target`.
inline bool makeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  bool made = false;
  if (handle != INVALID_HANDLE_VALUE) {
    const std::wstring substitute = L"\\??\\" + target.wstring();
    const std::wstring print = target.wstring();
    const size_t substituteBytes = substitute.size() * 2, printBytes = print.size() * 2;
    std::vector<unsigned char> data(16 + substituteBytes + 2 + printBytes + 2);
    auto put16 = [&](size_t at, size_t value) {
      data[at] = value & 0xff;
      data[at + 1] = (value >> 8) & 0xff;
    };
    put16(0, IO_REPARSE_TAG_MOUNT_POINT & 0xffff);
    put16(2, IO_REPARSE_TAG_MOUNT_POINT >> 16);
    put16(4, data.size() - 8);
    put16(10, substituteBytes);
    put16(12, substituteBytes + 2);
    put16(14, printBytes);
    std::memcpy(&data[16], substitute.data(), substituteBytes);
    std::memcpy(&data[16 + substituteBytes + 2], print.data(), printBytes);
    DWORD returned = 0;
    made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(), static_cast<DWORD>(data.size()),
                           nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
  }
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

inline std::string unixName(const std::filesystem::path& path) {
  using Convert = char* (*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(path.c_str());
  if (!name) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

inline bool runUnix(std::string command) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

inline bool makeWineUnixLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  const std::string unixTarget = unixName(target);
  const std::string unixParent = unixName(link.parent_path());
  if (unixTarget.empty() || unixParent.empty()) return false;
  if (!runUnix("Z:\\bin\\ln -s " + unixTarget + " " + unixParent + "/" + link.filename().string()))
    return false;
  // The link shows up a moment after ln has ended.
  for (int wait = 0; wait < 50 && !isReparsePoint(link); ++wait) Sleep(100);
  return isReparsePoint(link);
}
#endif

// A symbolic link at `link` to the folder `target`, or false where the
// system makes none (wine reports success and makes nothing, hence the
// check).
inline bool makeSymbolicFolderLink(const std::filesystem::path& link, const std::filesystem::path& target) {
#ifdef _WIN32
  const DWORD allowUnprivilegedCreate = 0x2;  // not in every SDK's headers
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             /*dwFlags=*/SYMBOLIC_LINK_FLAG_DIRECTORY | allowUnprivilegedCreate) &&
         isReparsePoint(link);
#else
  std::error_code ec;
  std::filesystem::create_directory_symlink(target, link, ec);
  return !ec;
#endif
}

// A link at `link` to the folder `target`: a symbolic link, else a
// junction, else (wine) a Unix symbolic link; None when none can be made.
inline LinkKind makeFolderLink(const std::filesystem::path& link, const std::filesystem::path& target) {
  if (makeSymbolicFolderLink(link, target)) return LinkKind::Real;
#ifdef _WIN32
  if (makeJunction(link, target) && isReparsePoint(link)) return LinkKind::Real;
  if (makeWineUnixLink(link, target)) return LinkKind::WineUnixLink;
#endif
  return LinkKind::None;
}

// mingw's remove_all (in a temporary folder's clean-up) would go through a
// wine Unix link, and wine cannot remove it: rm takes it away first.
inline void removeWineUnixLink(const std::filesystem::path& link) {
#ifdef _WIN32
  const std::string unixLink = unixName(link);
  if (!unixLink.empty()) runUnix("Z:\\bin\\rm -f " + unixLink);
  for (int wait = 0; wait < 50 && isReparsePoint(link); ++wait) Sleep(100);
#else
  (void)link;
#endif
}

}  // namespace folder_links

#endif  // QUILLMERE_TEST_SUPPORT_FOLDER_LINKS_H_
