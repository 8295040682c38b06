#include "job_context.h"

#include <gtest/gtest.h>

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

}  // namespace quillmere
