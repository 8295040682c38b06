#include "platform/folder_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "folder_links.h"
#include "held_open.h"
#include "job_error.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;
using folder_links::makeSymbolicFolderLink;
using testing_support::makeReadOnly;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

bool isReadOnlyNow(const fs::path& file) {
  return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::vector<std::string> sortedNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::path& name : listFolder(dir)) names.push_back(name.u8string());
  std::sort(names.begin(), names.end());
  return names;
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

// A link or junction in the place of a folder is no folder to the jobs, and
// nothing behind it is listed: a scratch folder or exported/ that is one
// makes the job fail.
TEST(FolderTests, ALinkIsNeitherAFolderNorListed) {
  TempDir temp;
  fs::path outside = makeTree(temp.path() / "outside");
  fs::path link = temp.path() / "link";
  if (!makeSymbolicFolderLink(link, outside)) GTEST_SKIP() << "no folder links here";
  for (const fs::path& path : {link, temp.slashed() / "link/", temp.slashed() / "link/."}) {
    EXPECT_FALSE(isFolder(path)) << path;
    EXPECT_FALSE(isFile(path)) << path;
    EXPECT_THROW(listFolder(path), JobError) << path;
  }
  EXPECT_EQ(sortedNames(outside), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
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
  if (!makeSymbolicFolderLink(root / "sub" / "link", outside)) GTEST_SKIP() << "no folder links here";
  fs::path rootLink = temp.path() / "rootlink";
  ASSERT_TRUE(makeSymbolicFolderLink(rootLink, outside));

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
TEST(FileInUse, IsNeitherDeletedNorRemovedWithItsTree) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  fs::path held = root / "sub" / "b.txt";
  testing_support::HeldOpen holder(held);
  ASSERT_TRUE(holder.holding());
  EXPECT_THROW(deleteFile(held), JobError);
  removeTree(root);
  EXPECT_TRUE(fs::exists(held));
  EXPECT_EQ(sortedNames(root), std::vector<std::string>{"sub"});
}
#else
// The scratch folder is trusted as ssh trusts ~/.ssh: the user's or root's,
// writable by no one else, and no link.
TEST(ScratchFolderGuard, LetsOnlyTheUsersOwnFolderPass) {
  struct Case {
    const char* what;
    const char* mode;  // "link", or the folder's mode in octal
    uid_t owner;
    bool asNobody;
    bool passes;
  } cases[] = {
      {"missing", nullptr, 0, false, true},
      {"own", "755", 0, false, true},
      {"own, private", "700", 65534, true, true},
      {"root's, as another user", "755", 0, true, true},
      {"another user's", "755", 65534, false, false},
      {"root's, as another user, world-writable", "1777", 0, true, false},
      {"group-writable", "775", 0, false, false},
      {"world-writable", "757", 0, false, false},
      {"a link to the user's own folder", "link", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    testing_support::openToEveryone(temp.path());
    fs::path scratch = temp.path() / "scratch";
    if (c.mode != nullptr && std::string(c.mode) == "link") {
      fs::create_directory(temp.path() / "elsewhere");
      ASSERT_TRUE(makeSymbolicFolderLink(scratch, temp.path() / "elsewhere"));
    } else if (c.mode != nullptr) {
      fs::create_directory(scratch);
      ASSERT_EQ(::chown(scratch.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(::chmod(scratch.c_str(), static_cast<mode_t>(std::stoul(c.mode, nullptr, 8))), 0);
    }
    auto passes = [&] {
      try {
        guardScratchFolder(temp.slashed() / "scratch/");
        return 0;
      } catch (const JobError&) {
        return 1;
      }
    };
    EXPECT_EQ(c.asNobody ? testing_support::runUnprivileged(passes) : passes(), c.passes ? 0 : 1);
  }
}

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

}  // namespace quillmere
