#include "base/tree_removal.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "base/entry_type.h"
#include "test_support/folder_links.h"
#include "test_support/folder_tree.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace base {

namespace fs = std::filesystem;
using folder_links::LinkKind;
using testing_support::makeChain;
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

// A chain deeper than any walk with a call or a descriptor per level could
// go, on a thread with a small stack.
TEST_F(TreeRemoval, RemovesAChainOfAnyDepthOnASmallStack) {
#ifdef _WIN32
  // Wine makes every step cost in proportion to the depth.
  constexpr std::size_t kDepth = 500;
#else
  constexpr std::size_t kDepth = 30000;
#endif
  const fs::path tree = temp_.path() / "tree";
  makeChain(tree, kDepth, "a", "bottom.obj");
  // Fewer descriptors than levels by far.
  EXPECT_EQ(testing_support::runOnSmallStackWithFewDescriptors([&] {
              const Removal removal = removeFolderTree(tree, OnFailure::kStop);
              return !removal.error && removal.removed == kDepth + 2 ? 0 : 1;
            }),
            0);
  EXPECT_EQ(entryTypeOf(tree), EntryType::kMissing);
  removeFolderTree(tree, OnFailure::kGoOn);
}

TEST_F(TreeRemoval, AFileHeldByAnotherProgramStaysAndStopsOrIsPassedBy) {
  for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
    SCOPED_TRACE(onFailure == OnFailure::kStop ? "stop" : "go on");
    const fs::path tree = temp_.path() / "tree";
    fs::create_directories(tree / "sub");
    const fs::path held = tree / "sub" / "held.ma";
    writeBytes(held, "held");
    writeBytes(tree / "sub" / "other.obj", "o");
    writeBytes(tree / "z.obj", "z");
    {
      testing_support::HeldOpen holder(held);
      ASSERT_TRUE(holder.holding());
      const Removal removal = removeFolderTree(tree, onFailure);
      EXPECT_TRUE(removal.error);
      EXPECT_FALSE(removal.outOfResources);
      EXPECT_TRUE(removeNonFolder(held));
      if (onFailure == OnFailure::kGoOn) {
        EXPECT_EQ(entryTypeOf(tree / "sub" / "other.obj"), EntryType::kMissing);
        EXPECT_EQ(entryTypeOf(tree / "z.obj"), EntryType::kMissing);
      }
    }
    // Read once let go: Windows lets no one read it while it is held.
    EXPECT_EQ(readBytes(held), "held");
    // Let go, it goes like any other.
    EXPECT_FALSE(removeFolderTree(tree, onFailure).error);
    EXPECT_EQ(entryTypeOf(tree), EntryType::kMissing);
  }
}

// The walk's own resources running out is no entry to pass by: the removal
// fails, whichever its policy, and says why.
TEST_F(TreeRemoval, RunningOutOfMemoryEndsTheWalkWhateverThePolicy) {
  const fs::path tree = temp_.path() / "tree";
  fs::create_directories(tree / "sub");
  writeBytes(tree / "sub" / "a.obj", "a");
  writeBytes(tree / "b.obj", "b");
  for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
    setTreeRemovalHook([](const fs::path& name, std::size_t) {
      if (name == "sub") throw std::bad_alloc();
    });
    const Removal removal = removeFolderTree(tree, onFailure);
    setTreeRemovalHook(nullptr);
    EXPECT_TRUE(removal.error);
    EXPECT_TRUE(removal.outOfResources);
    EXPECT_EQ(readBytes(tree / "sub" / "a.obj"), "a");
  }
}

// The folder the removals start from, held as a caller holds it.
class HeldFolder {
 public:
  explicit HeldFolder(const fs::path& folder)
#ifdef _WIN32
      : ref_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                         /*hTemplateFile=*/nullptr)) {
  }
  ~HeldFolder() { CloseHandle(ref_); }
#else
      : ref_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  }
  ~HeldFolder() { close(ref_); }
#endif
  HeldFolderRef ref() const { return ref_; }

 private:
  HeldFolderRef ref_;
};

TEST_F(TreeRemoval, StartsFromAFolderTheCallerHolds) {
  const fs::path tree = temp_.path() / "tree";
  fs::create_directories(tree / "sub");
  writeBytes(tree / "sub" / "a.obj", "a");
  writeBytes(temp_.path() / "file.obj", "f");
  fs::create_directory(temp_.path() / "dir");
  const HeldFolder held(temp_.path());

  const Removal removal = removeFolderTreeIn(held.ref(), "tree", OnFailure::kStop);
  EXPECT_FALSE(removal.error);
  EXPECT_EQ(removal.removed, 3u);
  EXPECT_EQ(entryTypeOf(tree), EntryType::kMissing);
  EXPECT_FALSE(removeFolderTreeIn(held.ref(), "missing", OnFailure::kStop).error);

  EXPECT_FALSE(removeNonFolderIn(held.ref(), "file.obj"));
  EXPECT_EQ(entryTypeOf(temp_.path() / "file.obj"), EntryType::kMissing);
  EXPECT_TRUE(removeNonFolderIn(held.ref(), "dir"));
  EXPECT_TRUE(removeNonFolderIn(held.ref(), "missing"));
  EXPECT_EQ(entryTypeOf(temp_.path() / "dir"), EntryType::kFolder);

  // One name only: nothing else is reached from the folder held.
  outside();
  for (const char* name : {"", ".", "..", "outside/sub", "outside/notes.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(removeFolderTreeIn(held.ref(), name, OnFailure::kGoOn).error);
    EXPECT_TRUE(removeNonFolderIn(held.ref(), name));
  }
  expectOutsideIntact();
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
    if (entryTypeOf(temp_.path() / "fifo") != EntryType::kOther) return 2;
    if (removeNonFolder(temp_.path() / "fifo")) return 3;
    return removeFolderTree(tree, OnFailure::kStop).removed == 3 ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
}

// What a walk deep below a folder finds when someone moves that folder away
// meanwhile and puts something else in its place: the walk is back where it
// started only when every folder it climbs to is the one it left.
TEST_F(TreeRemoval, AFolderSwappedFarAboveTheWalkIsFoundOutOnTheWayUp) {
  enum Swap { kAncestorForALink, kAncestorForAFolder, kFolderMovedAway };
  const struct Case {
    const char* name;
    Swap swap;
  } cases[] = {
      {"an ancestor swapped for a link", kAncestorForALink},
      {"an ancestor swapped for another folder", kAncestorForAFolder},
      {"a folder moved elsewhere from under the walk", kFolderMovedAway},
  };
  for (const Case& c : cases) {
    for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
      SCOPED_TRACE(std::string(c.name) + (onFailure == OnFailure::kStop ? ", stop" : ", go on"));
      const fs::path tree = temp_.path() / "tree";
      // Deep enough that the folders swapped are no longer held open.
      makeChain(tree / "a", 20, "l", "bottom.obj");
      const fs::path moved = temp_.path() / "moved";
      const fs::path intruder = outside() / "intruder";
      bool swapped = false;
      setTreeRemovalHook([&](const fs::path& name, std::size_t) {
        if (swapped || name != "bottom.obj") return;
        swapped = true;
        if (c.swap == kFolderMovedAway) {
          fs::rename(tree / "a" / "l" / "l" / "l", intruder);
          return;
        }
        fs::rename(tree / "a", moved);
        if (c.swap == kAncestorForALink) {
          ASSERT_EQ(symlink(outside().c_str(), (tree / "a").c_str()), 0);
        } else {
          fs::create_directory(tree / "a");
        }
      });

      const Removal removal = removeFolderTree(tree, onFailure);
      setTreeRemovalHook(nullptr);

      ASSERT_TRUE(swapped);
      EXPECT_TRUE(removal.error);
      EXPECT_FALSE(removal.outOfResources);
      expectOutsideIntact();
      switch (c.swap) {
        case kAncestorForALink:
          EXPECT_EQ(entryTypeOf(tree / "a"), EntryType::kOther);
          break;
        case kAncestorForAFolder:
          EXPECT_EQ(entryTypeOf(tree / "a"), EntryType::kFolder);
          break;
        case kFolderMovedAway:
          // Emptied, as the walk was below it, but not taken from there.
          EXPECT_EQ(entryTypeOf(intruder), EntryType::kFolder);
          break;
      }
      if (c.swap != kFolderMovedAway) fs::remove(tree / "a");
      EXPECT_FALSE(removeFolderTree(tree, OnFailure::kStop).error);
      EXPECT_FALSE(removeFolderTree(moved, OnFailure::kStop).error);
      EXPECT_FALSE(removeFolderTree(intruder, OnFailure::kStop).error);
    }
  }
}

// The descriptors run out before the walk can hold the few it needs.
TEST_F(TreeRemoval, RunningOutOfDescriptorsEndsTheWalkWhateverThePolicy) {
  const fs::path tree = temp_.path() / "tree";
  makeChain(tree, 10, "a", "bottom.obj");
  for (OnFailure onFailure : {OnFailure::kStop, OnFailure::kGoOn}) {
    const int result = testing_support::runInChild([&] {
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      // The standard three, the folder above the tree and one more.
      const struct rlimit limit = {5, 5};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
      const Removal removal = removeFolderTree(tree, onFailure);
      return removal.error && removal.outOfResources ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
  }
  EXPECT_FALSE(removeFolderTree(tree, OnFailure::kStop).error);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // they need the address space
// A real allocation failure rather than the one thrown from the hook above:
// the names of a large folder do not fit in what is left.
TEST_F(TreeRemoval, RunningOutOfAddressSpaceEndsTheWalk) {
  const fs::path tree = temp_.path() / "tree";
  fs::create_directories(tree);
  const std::string stem(200, 'n');
  for (int i = 0; i < 20000; ++i) writeBytes(tree / (stem + std::to_string(i)), "");
  const int result = testing_support::runInChild([&] {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) return 2;
    std::fclose(statm);
    const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + 1024 * 1024;
    const struct rlimit limit = {room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    const Removal removal = removeFolderTree(tree, OnFailure::kGoOn);
    return removal.error && removal.outOfResources ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(removeFolderTree(tree, OnFailure::kStop).error);
}
#endif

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
