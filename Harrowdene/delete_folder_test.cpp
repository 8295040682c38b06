// DeleteFolder through the loaded library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Harrowdene/loaded_library_for_test.h"
#include "base/tree_removal.h"
#include "test_support/folder_tree.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "test_support/folder_links.h"

namespace harrowdene {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

using folder_links::LinkKind;
using folder_links::makeFolderLink;
using folder_links::removeWineUnixLink;

class DeleteFolderExport : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const fs::path& link : wineLinks_) removeWineUnixLink(link);
  }

  float deleteFolder(const std::string& pathText) const { return library_.call("DeleteFolder", pathText); }

  LinkKind linkFolder(const fs::path& link, const fs::path& target) {
    const LinkKind kind = makeFolderLink(link, target);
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

TEST_F(DeleteFolderExport, LinkNamedWithATrailingSeparatorOrDotIsRemovedItself) {
  const fs::path target = makeTarget();
  const fs::path link = dir_.path() / "link";
  std::vector<std::string> tails = {"/", "/.", "/./", "//"};
#ifdef _WIN32
  tails.push_back("\\");
  tails.push_back("\\.");
#endif
  for (const std::string& tail : tails) {
    SCOPED_TRACE(tail);
    const LinkKind kind = linkFolder(link, target);
    if (kind == LinkKind::None) GTEST_SKIP() << "this system makes no folder links";
    const float status = deleteFolder(link.string() + tail);
    expectTargetIntact(target);
    if (kind == LinkKind::Real) {
      EXPECT_EQ(status, 0.0f);
      EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    } else {
      removeWineUnixLink(link);
    }
  }
}

TEST_F(DeleteFolderExport, ReadOnlyFileStopsTheRemoval) {
  // The read-only file is the only entry, so the order of the walk does not
  // matter: it fails on that file and everything stays. On Linux a file
  // whose owner may not write it is read-only for everyone: the tests run
  // as root in CI.
  const fs::path tree = dir_.path() / "tree";
  fs::create_directory(tree);
  const fs::path file = tree / "locked.txt";
  writeBytes(file, "x");
#ifdef _WIN32
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
#else
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#endif
  EXPECT_EQ(deleteFolder(tree.string()), -1.0f);
  EXPECT_EQ(readBytes(file), "x");
  EXPECT_EQ(deleteFolder(file.string()), -1.0f);
  EXPECT_EQ(readBytes(file), "x");
#ifdef _WIN32
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
#endif
}

// The host may call from any thread, with whatever stack and descriptors it
// has left: neither bounds the depth of a tree it can remove.
TEST_F(DeleteFolderExport, RemovesAChainOfAnyDepthOnASmallStackWithFewDescriptors) {
#ifdef _WIN32
  // Wine makes every step cost in proportion to the depth.
  constexpr std::size_t kDepth = 500;
#else
  constexpr std::size_t kDepth = 100000;
#endif
  const fs::path tree = dir_.path() / "tree";
  testing_support::makeChain(tree, kDepth, "a", "bottom.obj");
  const std::string treeText = tree.string();
  EXPECT_EQ(testing_support::runOnSmallStackWithFewDescriptors(
                [&] { return deleteFolder(treeText) == 0.0f ? 0 : 1; }),
            0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  base::removeFolderTree(tree, base::OnFailure::kGoOn);
}

// Names of 250 characters: past the 260 characters of Win32's paths, then
// past the 32 767 of its longest, the whole chain is removed all the same.
TEST_F(DeleteFolderExport, RemovesAChainWhosePathsPassEveryPathLimit) {
  for (std::size_t depth : {12, 130}) {
    SCOPED_TRACE(depth);
    if (depth * 251 > 4096 && testing_support::deletesStopAtTheUnixPathLimit()) {
      GTEST_SKIP() << "wine deletes by Unix path, which stops at 4096 bytes";
    }
    const fs::path tree = dir_.path() / "tree";
    testing_support::makeChain(tree, depth, std::string(250, 'd'), "bottom.obj");
    EXPECT_EQ(deleteFolder(tree.string()), 0.0f);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  }
}

TEST_F(DeleteFolderExport, AFileHeldByAnotherProgramStopsTheRemoval) {
  const fs::path tree = dir_.path() / "tree";
  fs::create_directory(tree);
  const fs::path file = tree / "held.ma";
  writeBytes(file, "held");
  {
    testing_support::HeldOpen holder(file);
    ASSERT_TRUE(holder.holding());
    EXPECT_EQ(deleteFolder(tree.string()), -1.0f);
    EXPECT_EQ(deleteFolder(file.string()), -1.0f);
  }
  // Read once let go: Windows lets no one read it while it is held.
  EXPECT_EQ(readBytes(file), "held");
}

#ifndef _WIN32
TEST_F(DeleteFolderExport, EntryThatCannotBeRemovedStopsTheRemovalAndKeepsWhatWasRemoved) {
  // locked/ may not be changed, so inner/ empties but cannot go itself.
  const fs::path tree = dir_.path() / "tree";
  fs::create_directories(tree / "locked" / "inner");
  writeBytes(tree / "locked" / "inner" / "a.txt", "a");
  for (const fs::path& folder : {dir_.path(), tree, tree / "locked" / "inner"}) {
    testing_support::openToEveryone(folder);
  }
  fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
  const std::string treeText = tree.string();
  const int result =
      testing_support::runUnprivileged([&] { return deleteFolder(treeText) == -1.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fs::exists(tree / "locked" / "inner" / "a.txt"));
  EXPECT_TRUE(fs::exists(tree / "locked" / "inner"));
}

TEST_F(DeleteFolderExport, RunningOutOfDescriptorsIsAFailure) {
  const fs::path tree = dir_.path() / "tree";
  testing_support::makeChain(tree, 10, "a", "bottom.obj");
  const std::string treeText = tree.string();
  EXPECT_EQ(testing_support::runInChild([&] {
              for (int fd = 3; fd < 1024; ++fd) close(fd);
              // The standard three, the folder above the tree and one more.
              const struct rlimit limit = {5, 5};
              if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
              return deleteFolder(treeText) == -1.0f ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(fs::exists(tree));
}

TEST_F(DeleteFolderExport, PathTextThatIsNotUtf8ChangesNothing) {
  const std::string folder = dir_.path().string() + "/bad\xff";
  fs::create_directory(fs::path(folder));
  EXPECT_EQ(deleteFolder(folder), -1.0f);
  EXPECT_TRUE(fs::exists(fs::path(folder)));
}
#endif

}  // namespace

}  // namespace harrowdene
