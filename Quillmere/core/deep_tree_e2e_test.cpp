// The scratch-folder cleanup on folder trees deeper and longer than any
// path: the job driver as its own process, on the fixed scratch folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillmere/core/test_support/job_driver_e2e.h"
#include "base/entry_type.h"
#include "base/tree_removal.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace quillmere {

namespace {

using job_driver_e2e::Installation;
using job_driver_e2e::kDone;
using job_driver_e2e::ScratchFolder;
using job_driver_e2e::Tree;

// A chain below junk/ with a file at the bottom.
struct Chain {
  const char* what;
  std::size_t depth;
  std::string name;
};

TEST(DeepTreeCleanup, ExportCleanupRemovesAChainOfAnyDepthOrPathLengthAndKeepsTheResults) {
  std::vector<Chain> chains = {
      // Names of 250 characters: past the 260 characters of Win32's paths.
      {"a chain longer than a short path", 12, std::string(250, 'd')},
  };
  // Past the 32 767 characters of its longest.
  if (!testing_support::deletesStopAtTheUnixPathLimit()) {
    chains.push_back({"a chain longer than any path", 130, std::string(250, 'd')});
  }
#ifndef _WIN32
  // Wine makes every step cost in proportion to the depth.
  chains.push_back({"a chain 100 000 folders deep", 100000, "a"});
#endif
  const Installation install;
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.what);
    ScratchFolder scratch;
    scratch.make({{"exported.ma", "1"}, {"notes.txt", "2"}, {"exported/a.ma", "3"}});
    const std::filesystem::path junk = scratch.entry("junk");
    testing_support::makeChain(junk, chain.depth, chain.name, "bottom.obj");
#ifdef _WIN32
    EXPECT_EQ(install.run("VQ_ExportCleanup"), kDone);
#else
    // Far fewer descriptors than levels, as a user's `ulimit -n 64` gives.
    EXPECT_EQ(testing_support::runInChild([&] {
                const struct rlimit limit = {64, 64};
                return setrlimit(RLIMIT_NOFILE, &limit) == 0 ? install.run("VQ_ExportCleanup") : 100;
              }),
              kDone);
#endif
    const bool junkGone = base::entryTypeOf(junk) == base::EntryType::kMissing;
    EXPECT_TRUE(junkGone);
    // Whatever is left of it, before the tree is read or set aside.
    if (!junkGone) base::removeFolderTree(junk, base::OnFailure::kGoOn);
    EXPECT_EQ(scratch.tree(), (Tree{{"exported.ma", "1"}, {"exported/", ""}, {"exported/a.ma", "3"}}));
  }
}

}  // namespace

}  // namespace quillmere
