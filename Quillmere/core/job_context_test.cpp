#include "Quillmere/core/job_context.h"

#include <gtest/gtest.h>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/jobs.h"
#include "test_support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;

TEST(JobContext, InFolderPutsNothingBetweenFolderAndName) {
  EXPECT_EQ(inFolder(fs::path("C:/temp/"), "exported.ma"), fs::path("C:/temp/exported.ma"));
  EXPECT_EQ(inFolder(fs::path("C:/temp/exported/"), fs::path("scene.ma")),
            fs::path("C:/temp/exported/scene.ma"));
}

TEST(JobContext, ScratchFolderEndsWithSeparator) {
  std::string text = scratchFolder().generic_string();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '/');
#ifdef _WIN32
  EXPECT_EQ(text, "C:/temp/");
#endif
}

TEST(ProgramFolder, IsTheFolderOfThisTestExecutable) {
  fs::path folder = programFolder();
  EXPECT_TRUE(folder.is_absolute());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "job_context_test") || fs::exists(folder / "job_context_test.exe"));
}

namespace {

// What the job last run was handed; -1 until it runs.
int heldByJob = -1;
void noteScratchFolder(const JobContext&, HeldFolder& scratch) { heldByJob = scratch.held() ? 1 : 0; }

}  // namespace

// Every job is run through runJob, which opens and checks the scratch
// folder before the job starts: the job gets the folder held, nothing for a
// missing one, and does not run at all on one that is not the user's.
TEST(RunJob, HandsTheJobTheScratchFolderItOpenedAndChecked) {
  testing_support::TempDir temp;
  const struct {
    fs::path scratch;
    int held;
  } cases[] = {
      {temp.slashed(), 1},
      {temp.path() / "missing" / "", 0},
  };
  for (const auto& c : cases) {
    heldByJob = -1;
    runJob(noteScratchFolder, JobContext{c.scratch, temp.path()});
    EXPECT_EQ(heldByJob, c.held) << c.scratch;
  }
#ifndef _WIN32
  ASSERT_EQ(::chmod(temp.path().c_str(), 0777), 0);
  heldByJob = -1;
  EXPECT_THROW(runJob(noteScratchFolder, JobContext{temp.slashed(), temp.path()}), JobError);
  EXPECT_EQ(heldByJob, -1);
#endif
}

}  // namespace quillmere
