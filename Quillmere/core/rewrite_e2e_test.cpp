// The rewrite jobs end to end on what another user can plant in the shared
// scratch folder, and under a file size limit: the job driver, run as a
// process of its own, fails the job (exit code 2) and changes nothing.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "Quillmere/core/test_support/job_driver_e2e.h"
#include "test_support/held_open.h"
#include "test_support/program_run.h"

namespace quillmere {

namespace fs = std::filesystem;
using job_driver_e2e::Installation;
using job_driver_e2e::kJobFailed;
using job_driver_e2e::ScratchFolder;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// Runs the job driver on `job` with its files limited to `maxFileBytes`; an
// alarm ends it should it hang. Its exit code, or 128 plus the signal that
// ended it.
int runDriver(const std::string& job, rlim_t maxFileBytes = RLIM_INFINITY) {
  const Installation install;
  return testing_support::waitForExit(testing_support::startProgram(install.driverFor(job), {}, [&] {
    struct rlimit limit = {maxFileBytes, maxFileBytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    alarm(30);
  }));
}

}  // namespace

TEST(RewriteEndToEnd, FifoInPlaceOfAFileFailsTheJobWithoutWaiting) {
  const struct {
    const char* job;
    const char* fifo;
  } cases[] = {
      {"VQ_MayaExport", "exported.ma"},
      {"VQ_MayaMultiExport", "exported/a.ma"},
      {"VQ_ObjExport", "exported.obj"},
      {"VQ_ObjMultiExport", "exported/a.obj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    ScratchFolder scratch;
    scratch.make({{"exported/", ""}});
    ASSERT_EQ(mkfifo(scratch.entry(c.fifo).c_str(), 0600), 0);
    EXPECT_EQ(runDriver(c.job), kJobFailed);
    struct stat st {};
    ASSERT_EQ(lstat(scratch.entry(c.fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

TEST(RewriteEndToEnd, LinkedSceneFailsTheJobAndItsTargetStays) {
  testing_support::TempDir elsewhere;
  const fs::path target = elsewhere.path() / ".bashrc";
  writeBytes(target, "export A=1\nexport B=2\n");
  ScratchFolder scratch;
  scratch.make({});
  fs::create_symlink(target, scratch.entry("exported.ma"));
  EXPECT_EQ(runDriver("VQ_MayaExport"), kJobFailed);
  EXPECT_TRUE(fs::is_symlink(scratch.entry("exported.ma")));
  EXPECT_EQ(readBytes(target), "export A=1\nexport B=2\n");
}

// A limit on the size of files (a full disk, to the program) makes the write
// fail: the job fails, nothing is left beside the scene, which keeps its bytes.
TEST(RewriteEndToEnd, FileSizeLimitFailsTheJobAndLeavesTheSceneAsItWas) {
  std::string scene;
  while (scene.size() < 256 * 1024) scene += "\tsetAttr \".vt[5:5]\" -type \"float3\" 1.#QNAN 0 1;\n";
  ScratchFolder scratch;
  scratch.make({{"exported.ma", scene}});
  EXPECT_EQ(runDriver("VQ_MayaExport", 64 * 1024), kJobFailed);
  EXPECT_TRUE(scratch.tree() == (job_driver_e2e::Tree{{"exported.ma", scene}}));
}

// A file another program holds under flock, or has open for writing, is in
// use: the job fails and leaves it, and what that program writes afterwards
// stays. A cleanup keeps such a file.
TEST(RewriteEndToEnd, FilesInUseByAnotherProgramFailTheJobAndStay) {
  const std::string scene = "\tsetAttr \".vt[5:5]\" 1.#QNAN;\r\n";
  const struct {
    const char* job;
    const char* file;
    bool held;  // under flock, or else open for writing
  } cases[] = {
      {"VQ_MayaExport", "exported.ma", true},
      {"VQ_MayaExport", "exported.ma", false},
      {"VQ_MayaMultiExport", "exported/a.ma", true},
      {"VQ_ExportCleanup", "notes.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job) + (c.held ? ", held" : ", open for writing"));
    ScratchFolder scratch;
    scratch.make({{"exported/", ""}, {c.file, scene}});
    const fs::path file = scratch.entry(c.file);
    {
      std::ofstream writer;
      std::optional<testing_support::HeldOpen> holder;
      if (c.held) {
        holder.emplace(file);
        ASSERT_TRUE(holder->holding());
      } else {
        writer.open(file, std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer);
      }
      EXPECT_EQ(runDriver(c.job), kJobFailed);
      if (!c.held) writer << "//more";
    }
    EXPECT_EQ(readBytes(file), c.held ? scene : scene + "//more");
  }
}

}  // namespace quillmere

#endif
