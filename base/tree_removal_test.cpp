#include "base/tree_removal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/entry_type.h"
#include "base/folder_names.h"
#include "folder_links.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace base {

namespace fs = std::filesystem;
using folder_links::LinkKind;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

class TreeRemoval : public ::testing::Test {
 protected:
  void TearDown() override {
    setTreeRemovalHook(nullptr);
    for (const fs::path& link : wineLinks_) folder_links::removeWineUnixLink(link);
  }

  LinkKind link(const fs::path& link, const fs::path& target) {
    const LinkKind kind = folder_links::makeFolderLink(link, target);
    if (kind == LinkKind::WineUnixLink) wineLinks_.push_back(link);
    return kind;
  }

  // A folder outside every tree removed here, which no removal may reach.
  fs::path outside() const {
    const fs::path folder = temp_.path() / "outside";
    if (!fs::exists(folder)) {
      fs::create_directories(folder / "sub");
      writeBytes(folder / "notes.txt", "notes");
      writeBytes(folder / "sub" / "keep.ma", "keep");
    }
    return folder;
  }
  void expectOutsideIntact() const {
    EXPECT_EQ(readBytes(outside() / "notes.txt"), "notes");
    EXPECT_EQ(readBytes(outside() / "sub" / "keep.ma"), "keep");
  }

  TempDir temp_;
  std::vector<fs::path> wineLinks_;
};

// The walk examines an entry, then opens it: a folder swapped for a link in
// between must not lead the removal into the link's target.
TEST_F(TreeRemoval, AFolderSwappedForALinkMidWalkLeadsNowhere) {
  for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
    SCOPED_TRACE(onFailure == OnFailure::kStop ? "stop" : "go on");
    const fs::path tree = temp_.path() / "tree";
    fs::create_directories(tree / "victim" / "deeper");
    writeBytes(tree / "victim" / "deeper" / "x.txt", "x");
    const fs::path moved = temp_.path() / "moved";
    bool swapped = false;
    bool enteredLink = false;
    LinkKind kind = LinkKind::None;
    setTreeRemovalHook([&](const fs::path& name, std::size_t depth) {
      // Wine deletes nothing through a link even when asked: what shows the
      // fault there is that the walk looks behind it at all.
      if (depth == 2) enteredLink = true;
      if (swapped || name != "victim") return;
      swapped = true;
      fs::rename(tree / "victim", moved);
      kind = link(tree / "victim", outside());
    });

    const Removal removal = removeFolderTree(tree, onFailure);
    setTreeRemovalHook(nullptr);

    ASSERT_TRUE(swapped);
    if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";
    expectOutsideIntact();
    EXPECT_FALSE(enteredLink);
    EXPECT_EQ(readBytes(moved / "deeper" / "x.txt"), "x");
    EXPECT_TRUE(removal.error) << "the swapped entry is not what was examined";
    if (kind == LinkKind::WineUnixLink) folder_links::removeWineUnixLink(tree / "victim");
    fs::remove_all(moved);
    fs::remove(tree / "victim");
    fs::remove_all(tree);
  }
}

TEST_F(TreeRemoval, RemovesALinkItselfWhereverItIsAndHoweverItIsNamed) {
  const fs::path tree = temp_.path() / "tree";
  fs::create_directories(tree / "sub");
  writeBytes(tree / "sub" / "a.txt", "a");
  const LinkKind inside = link(tree / "sub" / "link", outside());
  if (inside == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";
  const Removal removal = removeFolderTree(tree, OnFailure::kGoOn);
  expectOutsideIntact();
  if (inside == LinkKind::Real) {
    EXPECT_FALSE(removal.error);
    EXPECT_EQ(removal.removed, 4u);
    EXPECT_EQ(entryTypeOf(tree), EntryType::kMissing);
  }

  for (const char* tail : {"", "/", "/."}) {
    SCOPED_TRACE(tail);
    const fs::path top = temp_.path() / "top";
    const LinkKind kind = link(top, outside());
    const Removal named = removeFolderTree(top.string() + tail, OnFailure::kStop);
    expectOutsideIntact();
    if (kind == LinkKind::Real) {
      EXPECT_FALSE(named.error);
      EXPECT_EQ(named.removed, 1u);
      EXPECT_EQ(entryTypeOf(top), EntryType::kMissing);
    } else {
      folder_links::removeWineUnixLink(top);
    }
  }
}

TEST_F(TreeRemoval, TellsEntriesByThemselvesAndListsNoFolderThroughALink) {
  fs::create_directory(temp_.path() / "dir");
  writeBytes(temp_.path() / "file", "f");
  const LinkKind kind = link(temp_.path() / "link", outside());
  if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";
  struct Case {
    const char* path;
    EntryType type;
  } cases[] = {
      {"dir", EntryType::kFolder},      {"dir/", EntryType::kFolder},        {"file", EntryType::kFile},
      {"link", EntryType::kOther},      {"link/", EntryType::kOther},        {"link/.", EntryType::kOther},
      {"missing", EntryType::kMissing}, {"file/below", EntryType::kMissing},
  };
  for (const Case& c : cases) {
    const fs::path path = temp_.path().string() + "/" + c.path;
    EXPECT_EQ(entryTypeOf(path), c.type) << c.path;
    std::error_code error;
    const std::vector<fs::path> names = folderNames(path, error);
    EXPECT_EQ(!error, c.type == EntryType::kFolder) << c.path;
  }
  EXPECT_EQ(entryTypeOf(""), EntryType::kMissing);
}

TEST_F(TreeRemoval, AReadOnlyFileStaysAndStopsOrIsPassedBy) {
  for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
    const fs::path tree = temp_.path() / "tree";
    fs::create_directories(tree / "sub");
    const fs::path locked = tree / "sub" / "locked.txt";
    writeBytes(locked, "x");
    writeBytes(tree / "sub" / "other.txt", "o");
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
#else
    // Read-only for every user: the tests run as root in CI.
    fs::permissions(locked, fs::perms::owner_read);
#endif
    const Removal removal = removeFolderTree(tree, onFailure);
    EXPECT_TRUE(removal.error);
    EXPECT_EQ(readBytes(locked), "x");
    if (onFailure == OnFailure::kGoOn) {
      EXPECT_EQ(entryTypeOf(tree / "sub" / "other.txt"), EntryType::kMissing);
    }
    EXPECT_TRUE(removeNonFolder(locked));
#ifdef _WIN32
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
#endif
    fs::remove_all(tree);
  }
}

TEST_F(TreeRemoval, NonFolderRemovalRefusesAFolderAndTakesALinkItself) {
  fs::create_directory(temp_.path() / "dir");
  EXPECT_TRUE(removeNonFolder(temp_.path() / "dir"));
  EXPECT_EQ(entryTypeOf(temp_.path() / "dir"), EntryType::kFolder);
  EXPECT_TRUE(removeNonFolder(temp_.path() / "missing"));
  const LinkKind kind = link(temp_.path() / "link", outside());
  if (kind != LinkKind::Real) GTEST_SKIP() << "this system removes no folder links";
  EXPECT_FALSE(removeNonFolder(temp_.path() / "link"));
  EXPECT_EQ(entryTypeOf(temp_.path() / "link"), EntryType::kMissing);
  expectOutsideIntact();
}

#ifndef _WIN32
// Opening a FIFO for reading waits for a writer: no entry may be opened.
TEST_F(TreeRemoval, AFifoIsRemovedWithoutBeingOpened) {
  const fs::path tree = temp_.path() / "tree";
  fs::create_directories(tree / "sub");
  ASSERT_EQ(mkfifo((tree / "sub" / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((temp_.path() / "fifo").c_str(), 0600), 0);
  const int result = testing_support::runInChild([&] {
    alarm(10);
    std::error_code error;
    folderNames(temp_.path() / "fifo", error);
    if (!error) return 1;
    if (entryTypeOf(temp_.path() / "fifo") != EntryType::kOther) return 2;
    if (removeNonFolder(temp_.path() / "fifo")) return 3;
    return removeFolderTree(tree, OnFailure::kStop).removed == 3 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
}

TEST_F(TreeRemoval, RefusesDotAndDots) {
  // In a folder of its own, should the refusal ever fail.
  const fs::path deep = temp_.path() / "a" / "b";
  fs::create_directories(deep);
  writeBytes(deep / "keep.txt", "k");
  const int result = testing_support::runInChild([&] {
    if (chdir(deep.c_str()) != 0) return 2;
    for (const char* path : {".", "..", "./", "../."}) {
      if (!removeFolderTree(path, OnFailure::kStop).error) return 1;
    }
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(deep / "keep.txt"), "k");
}
#endif

}  // namespace

}  // namespace base
