// DeleteFolder through the loaded library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "loaded_library_for_test.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>
#endif

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

enum class LinkKind { None, Real, WineUnixLink };

#ifdef _WIN32
bool IsReparsePoint(const fs::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A junction: a folder whose reparse data points at `target`.
bool MakeJunction(const fs::path& link, const fs::path& target) {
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

// Wine (8) makes neither symbolic links nor junctions, but shows a Unix
// symbolic link as a reparse point and can run Unix programs such as ln.
std::string UnixName(const fs::path& path) {
  using Convert = char* (*)(const wchar_t*);
  auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(path.c_str());
  if (!name) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

bool RunUnix(std::string command) {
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

bool MakeWineUnixLink(const fs::path& link, const fs::path& target) {
  const std::string unixTarget = UnixName(target);
  const std::string unixParent = UnixName(link.parent_path());
  if (unixTarget.empty() || unixParent.empty()) return false;
  if (!RunUnix("Z:\\bin\\ln -s " + unixTarget + " " + unixParent + "/" + link.filename().string())) return false;
  // The link shows up a moment after ln has ended.
  for (int wait = 0; wait < 50 && !IsReparsePoint(link); ++wait) Sleep(100);
  return IsReparsePoint(link);
}

// mingw's remove_all (in the temporary folder's clean-up) would go through
// such a link, and wine cannot remove it: rm takes it away first.
void RemoveWineUnixLink(const fs::path& link) {
  const std::string unixLink = UnixName(link);
  if (!unixLink.empty()) RunUnix("Z:\\bin\\rm -f " + unixLink);
  for (int wait = 0; wait < 50 && IsReparsePoint(link); ++wait) Sleep(100);
}

LinkKind MakeFolderLink(const fs::path& link, const fs::path& target) {
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /*allow unprivileged create*/) &&
      IsReparsePoint(link)) {
    return LinkKind::Real;
  }
  if (MakeJunction(link, target) && IsReparsePoint(link)) return LinkKind::Real;
  if (MakeWineUnixLink(link, target)) return LinkKind::WineUnixLink;
  return LinkKind::None;
}
#else
LinkKind MakeFolderLink(const fs::path& link, const fs::path& target) {
  fs::create_directory_symlink(target, link);
  return LinkKind::Real;
}
void RemoveWineUnixLink(const fs::path&) {}
#endif

class DeleteFolderExport : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const fs::path& link : wineLinks_) RemoveWineUnixLink(link);
  }

  float deleteFolder(const std::string& pathText) const { return library_.call("DeleteFolder", pathText); }

  LinkKind linkFolder(const fs::path& link, const fs::path& target) {
    const LinkKind kind = MakeFolderLink(link, target);
    if (kind == LinkKind::WineUnixLink) wineLinks_.push_back(link);
    return kind;
  }

  // A folder outside the tree under test that links must not reach into.
  fs::path makeTarget() const {
    fs::path target = dir_.path() / "target";
    fs::create_directories(target / "inner");
    writeBytes(target / "inner" / "keep.txt", "keep");
    return target;
  }
  void expectTargetIntact(const fs::path& target) const {
    EXPECT_EQ(readBytes(target / "inner" / "keep.txt"), "keep");
  }

  testing_support::TempDir dir_;
  LoadedHarrowdene library_;
  std::vector<fs::path> wineLinks_;
};

TEST_F(DeleteFolderExport, RemovesAFileAFolderOrATree) {
  const fs::path file = dir_.path() / "single.obj";
  writeBytes(file, "x");
  EXPECT_EQ(deleteFolder(file.string()), 0.0f);
  EXPECT_FALSE(fs::exists(file));

  const fs::path empty = dir_.path() / "empty";
  fs::create_directory(empty);
  EXPECT_EQ(deleteFolder(empty.string()), 0.0f);
  EXPECT_FALSE(fs::exists(empty));

  const fs::path tree = dir_.path() / "tree";
  fs::create_directories(tree / "a" / "b");
  fs::create_directories(tree / "c");
  writeBytes(tree / "top.txt", "1");
  writeBytes(tree / "a" / "b" / "deep.txt", "2");
  EXPECT_EQ(deleteFolder(tree.string()), 0.0f);
  EXPECT_FALSE(fs::exists(tree));
  // Gone now, so a second call removes nothing.
  EXPECT_EQ(deleteFolder(tree.string()), -1.0f);
}

TEST_F(DeleteFolderExport, NothingToRemoveIsAFailure) {
  EXPECT_EQ(deleteFolder((dir_.path() / "missing").string()), -1.0f);
  EXPECT_EQ(deleteFolder(""), -1.0f);
  EXPECT_TRUE(fs::exists(dir_.path()));
}

TEST_F(DeleteFolderExport, LinkInsideTheTreeGoesButItsTargetStays) {
  const fs::path target = makeTarget();
  const fs::path tree = dir_.path() / "tree";
  fs::create_directory(tree);
  writeBytes(tree / "file.txt", "x");
  const LinkKind kind = linkFolder(tree / "link", target);
  if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";

  const float status = deleteFolder(tree.string());
  expectTargetIntact(target);
  if (kind == LinkKind::Real) {
    EXPECT_EQ(status, 0.0f);
    EXPECT_FALSE(fs::exists(tree));
  }
  // Wine cannot remove a Unix link through the Windows calls at all; what
  // matters there is that the removal did not go through it.
}

TEST_F(DeleteFolderExport, PathThatIsALinkRemovesOnlyTheLink) {
  const fs::path target = makeTarget();
  const fs::path link = dir_.path() / "link";
  const LinkKind kind = linkFolder(link, target);
  if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";

  const float status = deleteFolder(link.string());
  expectTargetIntact(target);
  if (kind == LinkKind::Real) {
    EXPECT_EQ(status, 0.0f);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  }
}

#ifdef _WIN32
TEST_F(DeleteFolderExport, ReadOnlyFileStopsTheRemoval) {
  // The read-only file is the only entry, so the order of the walk does not
  // matter: it fails on that file and everything stays.
  const fs::path tree = dir_.path() / "tree";
  fs::create_directory(tree);
  const fs::path file = tree / "locked.txt";
  writeBytes(file, "x");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(deleteFolder(tree.string()), -1.0f);
  EXPECT_TRUE(fs::exists(file));
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#else
TEST_F(DeleteFolderExport, EntryThatCannotBeRemovedStopsTheRemovalAndKeepsWhatWasRemoved) {
  // locked/ may not be changed, so inner/ empties but cannot go itself.
  const fs::path tree = dir_.path() / "tree";
  fs::create_directories(tree / "locked" / "inner");
  writeBytes(tree / "locked" / "inner" / "a.txt", "a");
  for (const fs::path& folder : {dir_.path(), tree, tree / "locked" / "inner"}) {
    testing_support::openToEveryone(folder);
  }
  fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string treeText = tree.string();
  const int result = testing_support::runUnprivileged([&] { return deleteFolder(treeText) == -1.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(tree / "locked" / "inner" / "a.txt"));
  EXPECT_TRUE(fs::exists(tree / "locked" / "inner"));
}

TEST_F(DeleteFolderExport, PathTextThatIsNotUtf8ChangesNothing) {
  const std::string folder = dir_.path().string() + "/bad\xff";
  fs::create_directory(fs::path(folder));
  EXPECT_EQ(deleteFolder(folder), -1.0f);
  EXPECT_TRUE(fs::exists(fs::path(folder)));
}
#endif

}  // namespace
