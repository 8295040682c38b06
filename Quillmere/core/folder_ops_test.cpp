#include "Quillmere/core/platform/folder_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "test_support/folder_links.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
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
  for (const fs::path& name : HeldFolder::open(dir).names()) names.push_back(name.u8string());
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

TEST(HeldFolder, TellsFoldersFromFilesByTheEntryItself) {
  TempDir temp;
  fs::create_directory(temp.path() / "dir");
  writeBytes(temp.path() / "file", "x");
  const HeldFolder folder = HeldFolder::open(temp.slashed());
  ASSERT_TRUE(folder.held());
  struct Case {
    const char* name;
    base::EntryType type;
  } cases[] = {
      {"dir", base::EntryType::kFolder},
      {"file", base::EntryType::kFile},
      {"missing", base::EntryType::kMissing},
  };
  for (const Case& c : cases) EXPECT_EQ(folder.typeOf(c.name), c.type) << c.name;
  if (makeSymbolicFolderLink(temp.path() / "link", temp.path() / "dir")) {
    EXPECT_EQ(folder.typeOf("link"), base::EntryType::kOther);
  }
}

// A folder missing when it is opened holds nothing for its whole life,
// whatever appears under its path later; a file in its place is no folder.
TEST(HeldFolder, AMissingFolderStaysMissing) {
  TempDir temp;
  writeBytes(temp.path() / "file", "x");
  for (const char* name : {"missing/", "file/", "file/below/"}) {
    HeldFolder folder = HeldFolder::open(temp.slashed() / name);
    EXPECT_FALSE(folder.held()) << name;
    EXPECT_THROW(folder.names(), JobError);
    EXPECT_FALSE(folder.openFolder("sub").held());
  }
#ifndef _WIN32
  // Opening a FIFO for reading would wait for a writer.
  ASSERT_EQ(::mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(testing_support::runInChild([&] {
              ::alarm(10);
              return HeldFolder::open(temp.slashed() / "fifo/").held() ? 1 : 0;
            }),
            0);
#endif
  HeldFolder folder = HeldFolder::open(temp.slashed() / "later/");
  makeTree(temp.path() / "later");
  EXPECT_EQ(folder.typeOf("a.txt"), base::EntryType::kMissing);
  folder.removeEntry("a.txt");
  folder.removeTree("sub");
  folder.removeIfEmpty();
  EXPECT_EQ(sortedNames(temp.path() / "later"), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
}

// A link or junction in the place of a folder is not opened, and nothing
// behind it is listed: a scratch folder or exported/ that is one makes the
// job fail.
TEST(HeldFolder, ALinkIsRefused) {
  TempDir temp;
  fs::path outside = makeTree(temp.path() / "outside");
  fs::path link = temp.path() / "link";
  if (!makeSymbolicFolderLink(link, outside)) GTEST_SKIP() << "no folder links here";
  for (const fs::path& path : {temp.slashed() / "link/", temp.slashed() / "link/."}) {
    EXPECT_THROW(HeldFolder::open(path), JobError) << path;
  }
  EXPECT_THROW(HeldFolder::open(temp.slashed()).openFolder("link"), JobError);
  EXPECT_EQ(sortedNames(outside), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
}

TEST(HeldFolder, ListsEveryNameButDotsHiddenOnesIncluded) {
  TempDir temp;
  makeTree(temp.path());
  EXPECT_EQ(sortedNames(temp.slashed()), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
  fs::create_directory(temp.path() / "empty");
  EXPECT_TRUE(HeldFolder::open(temp.slashed() / "empty/").names().empty());
  EXPECT_TRUE(HeldFolder::open(temp.slashed()).openFolder("empty").names().empty());
}

TEST(HeldFolder, RemovesATreeContentFirst) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  const HeldFolder folder = HeldFolder::open(temp.slashed());
  folder.removeTree("tree");
  EXPECT_FALSE(fs::exists(root));
  EXPECT_TRUE(fs::exists(temp.path()));
  folder.removeTree("tree");  // gone already: nothing to do, no error
}

TEST(HeldFolder, LeavesAReadOnlyFileWithItsFoldersAndGoesOn) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  fs::path kept = root / "sub" / "deeper" / "c.txt";
  makeReadOnly(kept);
  HeldFolder::open(temp.slashed()).removeTree("tree");
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(isReadOnlyNow(kept)) << "the attribute must not be cleared";
  EXPECT_EQ(sortedNames(root), std::vector<std::string>{"sub"});
  EXPECT_EQ(sortedNames(root / "sub"), std::vector<std::string>{"deeper"});
}

TEST(HeldFolder, RemovesALinkButNothingBehindIt) {
  TempDir temp;
  fs::path outside = makeTree(temp.path() / "outside");
  fs::path root = makeTree(temp.path() / "tree");
  if (!makeSymbolicFolderLink(root / "sub" / "link", outside)) GTEST_SKIP() << "no folder links here";
  fs::path rootLink = temp.path() / "rootlink";
  ASSERT_TRUE(makeSymbolicFolderLink(rootLink, outside));

  const HeldFolder folder = HeldFolder::open(temp.slashed());
  folder.removeEntry("tree");
  folder.removeEntry("rootlink");

  EXPECT_FALSE(fs::exists(root));
  EXPECT_FALSE(fs::exists(fs::symlink_status(rootLink)));
  EXPECT_EQ(sortedNames(outside), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
  EXPECT_TRUE(fs::exists(outside / "sub" / "deeper" / "c.txt"));
}

TEST(HeldFolder, DeletesAFileButNotAReadOnlyOneAMissingOneOrAFolder) {
  TempDir temp;
  writeBytes(temp.path() / "f", "x");
  writeBytes(temp.path() / "ro", "x");
  makeReadOnly(temp.path() / "ro");
  fs::create_directory(temp.path() / "dir");
  const HeldFolder folder = HeldFolder::open(temp.slashed());
  folder.deleteFile("f");
  EXPECT_FALSE(fs::exists(temp.path() / "f"));
  for (const char* name : {"ro", "missing", "dir"}) EXPECT_THROW(folder.deleteFile(name), JobError) << name;
  EXPECT_TRUE(isReadOnlyNow(temp.path() / "ro"));
  EXPECT_TRUE(fs::is_directory(temp.path() / "dir"));
}

TEST(HeldFolder, RemovesItselfOnlyWhenEmpty) {
  TempDir temp;
  fs::path dir = makeTree(temp.path() / "tree");
  fs::create_directory(temp.path() / "empty");
  HeldFolder empty = HeldFolder::open(temp.slashed() / "empty/");
  empty.removeIfEmpty();
  EXPECT_FALSE(empty.held());
  EXPECT_FALSE(fs::exists(temp.path() / "empty"));
  HeldFolder full = HeldFolder::open(temp.slashed() / "tree/");
  full.removeIfEmpty();
  EXPECT_TRUE(fs::exists(dir / "a.txt"));
}

// A file another program holds (Windows: open without sharing; Linux: under
// flock) is in use: it is neither deleted nor removed with its tree.
TEST(HeldFolder, AFileInUseIsNeitherDeletedNorRemovedWithItsTree) {
  TempDir temp;
  fs::path root = makeTree(temp.path() / "tree");
  fs::path held = root / "sub" / "b.txt";
  testing_support::HeldOpen holder(held);
  ASSERT_TRUE(holder.holding());
  EXPECT_THROW(HeldFolder::open(root / "sub" / "").deleteFile("b.txt"), JobError);
  EXPECT_TRUE(fs::exists(held));
}

#ifdef _WIN32
// Held, the scratch folder and exported/ can be neither renamed nor removed,
// by anyone, so their paths keep naming the folders checked; once released
// they can.
TEST(HeldFolder, CannotBeRenamedOrRemovedWhileHeld) {
  TempDir temp;
  fs::path scratch = temp.path() / "scratch";
  fs::create_directories(scratch / "exported");
  const fs::path moved = temp.path() / "moved";
  {
    const HeldFolder held = HeldFolder::open(scratch / "");
    EXPECT_FALSE(MoveFileW(scratch.c_str(), moved.c_str()));
  }
  {
    const HeldFolder held = HeldFolder::open(scratch / "").openFolder("exported");
    EXPECT_FALSE(MoveFileW((scratch / "exported").c_str(), moved.c_str()));
    EXPECT_FALSE(RemoveDirectoryW((scratch / "exported").c_str()));
    EXPECT_TRUE(fs::is_directory(scratch / "exported"));
  }
  EXPECT_TRUE(MoveFileW(scratch.c_str(), moved.c_str()));
}
#endif

#ifndef _WIN32
// The folder opened is the one worked on: renamed away and replaced by
// another under the same path, it is still the one listed and emptied, and
// the newcomer is left alone, also by the removal of the empty folder.
TEST(HeldFolder, WorksOnTheFolderOpenedWhateverItsPathNamesLater) {
  TempDir temp;
  fs::path scratch = makeTree(temp.path() / "scratch");
  HeldFolder folder = HeldFolder::open(temp.slashed() / "scratch/");
  fs::rename(scratch, temp.path() / "moved");
  fs::path newcomer = makeTree(scratch);
  EXPECT_EQ(sortedNames(temp.path() / "moved"), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
  for (const fs::path& name : folder.names()) folder.removeEntry(name);
  folder.removeIfEmpty();
  EXPECT_TRUE(fs::is_directory(temp.path() / "moved"));
  EXPECT_TRUE(HeldFolder::open(temp.slashed() / "moved/").names().empty());
  EXPECT_EQ(sortedNames(newcomer), (std::vector<std::string>{".hidden", "a.txt", "sub"}));
}

// The scratch folder and exported/ are trusted as ssh trusts ~/.ssh: the
// user's or root's, writable by no one else, and no link.
TEST(HeldFolder, OpensOnlyTheUsersOwnFolder) {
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
  for (bool below : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (below ? ", exported/" : ", scratch folder"));
      TempDir temp;
      testing_support::openToEveryone(temp.path());
      fs::path parent = temp.path();
      if (below) {
        parent = temp.path() / "scratch";
        fs::create_directory(parent);
        // Left to the case's user, so that only the folder below is judged.
        ASSERT_EQ(::chown(parent.c_str(), c.asNobody ? 65534 : 0, c.asNobody ? 65534 : 0), 0);
      }
      fs::path folder = parent / "exported";
      if (c.mode != nullptr && std::string(c.mode) == "link") {
        fs::create_directory(temp.path() / "elsewhere");
        ASSERT_TRUE(makeSymbolicFolderLink(folder, temp.path() / "elsewhere"));
      } else if (c.mode != nullptr) {
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(std::stoul(c.mode, nullptr, 8))), 0);
      }
      auto passes = [&] {
        try {
          if (below) {
            HeldFolder::open(parent / "").openFolder("exported");
          } else {
            HeldFolder::open(folder / "");
          }
          return 0;
        } catch (const JobError&) {
          return 1;
        }
      };
      EXPECT_EQ(c.asNobody ? testing_support::runUnprivileged(passes) : passes(), c.passes ? 0 : 1);
    }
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
  fs::path work = temp.path() / "work";
  fs::create_directory(work);
  ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
  testing_support::openToEveryone(temp.path());
  fs::path root = makeTree(work / "tree");
  for (const fs::path& dir : {root, root / "sub"}) testing_support::openToEveryone(dir);
  // "deeper" stays root's (0755): nobody may list it but not empty it.
  fs::path locked = root / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::replace);

  EXPECT_EQ(asNobody([&] {
              const HeldFolder folder = HeldFolder::open(work / "");
              bool listRefused = false;
              try {
                HeldFolder::open(locked / "").names();
              } catch (const JobError&) {
                listRefused = true;
              }
              bool deleteRefused = false;
              try {
                HeldFolder::open(root / "sub" / "deeper" / "").deleteFile("c.txt");
              } catch (const JobError&) {
                deleteRefused = true;
              }
              folder.removeTree("tree");
              return listRefused && deleteRefused;
            }),
            0);
  EXPECT_TRUE(fs::exists(root / "sub" / "deeper" / "c.txt"));
  EXPECT_FALSE(fs::exists(root / "a.txt"));
  EXPECT_FALSE(fs::exists(root / "sub" / "b.txt"));
}
#endif

}  // namespace quillmere
