#include "platform/folder_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "job_error.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/scoped_handle_win.h"
#endif

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

// fs::permissions sets the read-only attribute on Windows and clears the
// owner's write bit elsewhere; folder_ops reads both as read-only.
void makeReadOnly(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

bool isReadOnlyNow(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::vector<std::string> sortedNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::path& name : listFolder(dir)) names.push_back(name.u8string());
  std::sort(names.begin(), names.end());
  return names;
}

// A link to a folder, or false where the system will not make one for us.
bool makeFolderLink(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
  const DWORD allowUnprivilegedCreate = 0x2;  // not in every SDK's headers
  return CreateSymbolicLinkW(link.c_str(), target.c_str(),
                             /*dwFlags=*/SYMBOLIC_LINK_FLAG_DIRECTORY | allowUnprivilegedCreate) != 0;
#else
  std::error_code ec;
  fs::create_directory_symlink(target, link, ec);
  return !ec;
#endif
}

// A small tree: root/a.txt, root/sub/b.txt, root/sub/deeper/c.txt, root/.hidden
fs::path makeTree(const fs::path& root) {
  fs::create_directories(root / "sub" / "deeper");
  writeBytes(root / "a.txt", "a");
  writeBytes(root / "sub" / "b.txt", "b");
  writeBytes(root / "sub" / "deeper" / "c.txt", "c");
  writeBytes(root / ".hidden", "h");
  return root;
}

}  // namespace

TEST(FolderTests, TellFoldersFromFilesAndNeverThrow) {
  TempDir temp;
  fs::create_directory(temp.path() / "dir");
  writeBytes(temp.path() / "file", "x");
  struct Case {
    fs::path path;
    bool folder;
    bool file;
  } cases[] = {
      {temp.path() / "dir", true, false},
      {temp.slashed() / "dir/", true, false},
      {temp.path() / "file", false, true},
      {temp.path() / "missing", false, false},
      {temp.path() / "file" / "below", false, false},
      {fs::path(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isFolder(c.path), c.folder) << c.path;
    EXPECT_EQ(isFile(c.path), c.file) << c.path;
  }
}

TEST(ListFolder, GivesEveryNameButDotsHiddenOnesIncluded) {
  TempDir temp;
  makeTree(temp.path());
  EXPECT_EQ(sortedNames(temp.path()), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
  EXPECT_EQ(sortedNames(temp.slashed()), sortedNames(temp.path()));
  fs::create_directory(temp.path() / "empty");
  EXPECT_TRUE(listFolder(temp.path() / "empty").empty());
}

TEST(ListFolder, ThrowsForAMissingFolderOrAFile) {
  TempDir temp;
  writeBytes(temp.path() / "file", "x");
  EXPECT_THROW(listFolder(temp.path() / "missing"), JobError);
  EXPECT_THROW(listFolder(temp.path() / "file"), JobError);
}

TEST(RemoveTree, RemovesEverythingContentFirst) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  removeTree(root);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(temp.path()));
}

TEST(RemoveTree, AcceptsATrailingSeparatorAndAMissingFolder) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  removeTree(temp.slashed() / "tree/");
  EXPECT_FALSE(fs::exists(root));
  removeTree(root);  // gone already: nothing to do, no error
}

TEST(RemoveTree, LeavesAReadOnlyFileWithItsFoldersAndGoesOn) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  fs::path kept = root / "sub" / "deeper" / "c.txt";
  makeReadOnly(kept);
  removeTree(root);
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(isReadOnlyNow(kept)) << "the attribute must not be cleared";
  EXPECT_EQ(sortedNames(root), std::vector<std::string>{"sub"});
  EXPECT_EQ(sortedNames(root / "sub"), std::vector<std::string>{"deeper"});
}

TEST(RemoveTree, RemovesALinkButNothingBehindIt) {
  TempDir temp;
  fs::path outside = makeTree(temp.path() / "outside");
  fs::path root = makeTree(temp.path() / "tree");
  if (!makeFolderLink(outside, root / "sub" / "link")) GTEST_SKIP() << "no folder links here";
  fs::path rootLink = temp.path() / "rootlink";
  ASSERT_TRUE(makeFolderLink(outside, rootLink));

  removeTree(root);
  removeTree(rootLink);

  EXPECT_FALSE(fs::exists(root));
  EXPECT_FALSE(fs::exists(fs::symlink_status(rootLink)));
  EXPECT_EQ(sortedNames(outside), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
  EXPECT_TRUE(fs::exists(outside / "sub" / "deeper" / "c.txt"));
}

TEST(FileDeletion, DeletesAFile) {
  TempDir temp;
  writeBytes(temp.path() / "f", "x");
  deleteFile(temp.path() / "f");
  EXPECT_FALSE(fs::exists(temp.path() / "f"));
}

TEST(FileDeletion, RefusesAReadOnlyFileAndLeavesItsAttribute) {
  TempDir temp;
  fs::path file = temp.path() / "f";
  writeBytes(file, "x");
  makeReadOnly(file);
  EXPECT_THROW(deleteFile(file), JobError);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(isReadOnlyNow(file));
}

TEST(FileDeletion, ThrowsForAMissingFileOrAFolder) {
  TempDir temp;
  fs::create_directory(temp.path() / "dir");
  EXPECT_THROW(deleteFile(temp.path() / "missing"), JobError);
  EXPECT_THROW(deleteFile(temp.path() / "dir"), JobError);
  EXPECT_TRUE(fs::is_directory(temp.path() / "dir"));
}

TEST(RemoveEmptyFolder, RemovesOnlyAnEmptyFolder) {
  TempDir temp;
  fs::path dir = makeTree(temp.path() / "tree");
  fs::create_directory(temp.path() / "empty");
  removeEmptyFolder(temp.slashed() / "empty/");
  EXPECT_FALSE(fs::exists(temp.path() / "empty"));
  EXPECT_THROW(removeEmptyFolder(dir), JobError);
  EXPECT_THROW(removeEmptyFolder(temp.path() / "missing"), JobError);
  EXPECT_TRUE(fs::exists(dir / "a.txt"));
}

#ifdef _WIN32
namespace {
// Holds `file` open without any sharing, as another process might.
ScopedHandle holdExclusively(const fs::path& file) {
  return ScopedHandle(CreateFileW(file.c_str(), GENERIC_READ, /*dwShareMode=*/0,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
}
}  // namespace

TEST(FileInUse, IsNeitherDeletedNorRemovedWithItsTree) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  fs::path held = root / "sub" / "b.txt";
  ScopedHandle holder = holdExclusively(held);
  ASSERT_TRUE(holder.valid());
  EXPECT_THROW(deleteFile(held), JobError);
  removeTree(root);
  EXPECT_TRUE(fs::exists(held));
  EXPECT_EQ(sortedNames(root), std::vector<std::string>{"sub"});
}
#else
namespace {
// The body's checks run as nobody: 0 when they all held.
int asNobody(const std::function<bool()>& checks) {
  return testing_support::runUnprivileged([&checks] { return checks() ? 0 : 1; });
}
}  // namespace

TEST(WithoutRights, ListingAndDeletionFailAndTreeRemovalGoesOn) {
  TempDir temp;
  testing_support::openToEveryone(temp.path());
  fs::path root = makeTree(temp.path() / "tree");
  for (const fs::path& dir : {root, root / "sub"}) testing_support::openToEveryone(dir);
  // "deeper" stays root's (0755): nobody may list it but not empty it.
  fs::path locked = temp.path() / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::replace);

  EXPECT_EQ(asNobody([&] {
              bool listRefused = false;
              try {
                listFolder(locked);
              } catch (const JobError&) {
                listRefused = true;
              }
              bool deleteRefused = false;
              try {
                deleteFile(root / "sub" / "deeper" / "c.txt");
              } catch (const JobError&) {
                deleteRefused = true;
              }
              removeTree(root);
              return listRefused && deleteRefused;
            }),
            0);
  EXPECT_TRUE(fs::exists(root / "sub" / "deeper" / "c.txt"));
  EXPECT_FALSE(fs::exists(root / "a.txt"));
  EXPECT_FALSE(fs::exists(root / "sub" / "b.txt"));
}
#endif
