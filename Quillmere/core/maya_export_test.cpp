// The Maya ASCII jobs on a scratch folder of their own: the files they pick,
// what the fixed files hold, and where a failure leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/in_place_writer.h"
#include "Quillmere/core/test_support/job_outcome.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "Quillmere/core/text_file.h"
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
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// A scene with something for both passes and every kind of line end.
const std::string kScene =
    "//Maya ASCII 2020 scene\n"
    "\tsetAttr \".vt[5:5]\" -type \"float3\" 1.#QNAN 0 1.#QNAN0;\r\n"
    "\tsetAttr \".vt[2.#QNAN:2]\" 0 0 0;\r"
    "\tsetAttr -s 8 \".vt[0:7]\";\n"
    "\tsetAttr \".pt[3:3]\" 0 0 0;";
const std::string kFixedScene =
    "//Maya ASCII 2020 scene\r\n"
    "\tsetAttr \".vt[5]\" -type \"float3\" 1 0 10;\r\n"
    "\tsetAttr \".vt[2]\" 0 0 0;\r\n"
    "\tsetAttr -s 8 \".vt[0:7]\";\r\n"
    "\tsetAttr \".pt[3]\" 0 0 0;";

class MayaJobs : public ::testing::Test {
 protected:
  fs::path scratchFile(const std::string& name) {
    return inFolder(scratch.slashed(), std::string_view(name));
  }
  fs::path exportedFile(const std::string& name) {
    return inFolder(scratch.slashed(), std::string_view("exported/" + name));
  }

  testing_support::TempDir scratch;
  JobContext context{scratch.slashed(), scratch.path()};
};

}  // namespace

TEST_F(MayaJobs, MayaExportFixesTheExportedSceneOnly) {
  fs::create_directory(scratchFile("exported"));
  writeBytes(scratchFile("exported.ma"), kScene);
  writeBytes(exportedFile("a.ma"), kScene);
  runJob(mayaExport, context);
  EXPECT_EQ(readBytes(scratchFile("exported.ma")), kFixedScene);
  EXPECT_EQ(readBytes(exportedFile("a.ma")), kScene);
}

TEST_F(MayaJobs, FileWithNothingToFixStillGetsCrLfLineEnds) {
  const struct {
    std::string before;
    std::string after;
  } cases[] = {
      {"", ""},
      {"a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},
      {"setAttr .vt[1:2];\n", "setAttr .vt[1:2];\r\n"},
  };
  for (const auto& c : cases) {
    writeBytes(scratchFile("exported.ma"), c.before);
    runJob(mayaExport, context);
    EXPECT_EQ(readBytes(scratchFile("exported.ma")), c.after);
  }
}

// The two rewrites one after the other, each of the whole text.
std::string twoRewrites(const std::string& bytes, const fs::path& file) {
  writeBytes(file, bytes);
  std::string fileContent = readText(file);
  fileContent = literal::removeQnan(fileContent);
  writeText(file, fileContent);
  std::string lines = readText(file);
  lines = literal::shortenRanges(lines);
  writeText(file, lines);
  return readBytes(file);
}

// One streamed pass through buffers as small as a byte gives the bytes of
// the two whole rewrites, with every pattern somewhere across two reads.
TEST_F(MayaJobs, OnePassGivesTheBytesOfBothRewritesAtEveryBufferSize) {
  const std::string contents[] = {
      "",
      kScene,
      kScene + "\r\n",
      "setAttr .vt[1.#QNAN:1] .#Q.#QNANNAN\r\n.#QNAN\r\nsetAttr .a[\xC3\xA9:\xC3\xA9] caf\xC3\xA9\r.#QNAN",
      "\tsetAttr \".vt[" + std::string(9000, '7') + ":" + std::string(9000, '7') + "]\" 1.#QNAN;\r\n" +
          std::string(5000, '#') + ".#QNAN\n",
  };
  fs::path file = scratchFile("exported.ma");
  fs::path reference = scratchFile("reference.ma");
  for (const std::string& bytes : contents) {
    const std::string expected = twoRewrites(bytes, reference);
    for (std::size_t size : {1, 2, 3, 7, 4096}) {
      SCOPED_TRACE("buffer " + std::to_string(size) + ", bytes: " + bytes.substr(0, 40));
      writeBytes(file, bytes);
      fixMayaFile(file, size);
      EXPECT_TRUE(readBytes(file) == expected);
    }
  }
}

TEST_F(MayaJobs, MayaExportFailsOnAMissingFile) {
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  EXPECT_FALSE(fs::exists(scratchFile("exported.ma")));
}

TEST_F(MayaJobs, MultiExportFixesEveryMaEntryInAnyCase) {
  fs::create_directory(scratchFile("exported"));
  writeBytes(scratchFile("exported.ma"), kScene);
  const std::vector<std::string> fixed = {"SCENE.MA", "b.Ma", "c.ma", ".hidden.ma"};
  const std::vector<std::string> skipped = {"scene.ma.bak", "scene.mb", "ma", "scene.obj"};
  for (const auto& name : fixed) writeBytes(exportedFile(name), kScene);
  for (const auto& name : skipped) writeBytes(exportedFile(name), kScene);
  runJob(mayaMultiExport, context);
  for (const auto& name : fixed) EXPECT_EQ(readBytes(exportedFile(name)), kFixedScene) << name;
  for (const auto& name : skipped) EXPECT_EQ(readBytes(exportedFile(name)), kScene) << name;
  EXPECT_EQ(readBytes(scratchFile("exported.ma")), kScene);
}

TEST_F(MayaJobs, MultiExportOnAnEmptyFolderDoesNothing) {
  fs::create_directory(scratchFile("exported"));
  EXPECT_NO_THROW(runJob(mayaMultiExport, context));
  EXPECT_TRUE(fs::is_empty(scratchFile("exported")));
}

TEST_F(MayaJobs, MultiExportFailsOnAMissingFolderTouchingNothing) {
  writeBytes(scratchFile("exported.ma"), kScene);
  EXPECT_THROW(runJob(mayaMultiExport, context), JobError);
  writeBytes(scratchFile("exported"), "a file");
  EXPECT_THROW(runJob(mayaMultiExport, context), JobError);
  EXPECT_EQ(readBytes(scratchFile("exported.ma")), kScene);
}

TEST_F(MayaJobs, MultiExportStopsAtAFolderNamedLikeAScene) {
  fs::create_directory(scratchFile("exported"));
  for (const char* name : {"a.ma", "b.ma", "c.ma", "d.ma"}) writeBytes(exportedFile(name), kScene);
  fs::create_directory(exportedFile("x.ma"));
  EXPECT_THROW(runJob(mayaMultiExport, context), JobError);
  // The entries before the folder in the listing are fixed, the later ones not.
  bool beforeFolder = true;
  for (const fs::path& name : listFolder(scratchFile("exported/"))) {
    if (name == "x.ma") {
      beforeFolder = false;
      continue;
    }
    EXPECT_EQ(readBytes(exportedFile(name.u8string())), beforeFolder ? kFixedScene : kScene) << name;
  }
}

// The new file's name fits wherever the scene's does: a scene named with as
// many bytes as a name may hold is fixed like any other.
TEST_F(MayaJobs, SceneWithTheLongestNameIsFixed) {
  fs::create_directory(scratchFile("exported"));
  std::vector<std::string> names;
  for (std::size_t length : {242, 250, 255}) names.push_back(std::string(length - 3, 'n') + ".ma");
  names.push_back(std::string(9, 'n') + "." + std::string(242, 'e') + ".ma");
  // Cut after 16 bytes, the stem would end inside a character.
  std::string accented = "a";
  while (accented.size() < 250) accented += "\xC3\xA9";
  names.push_back(accented + ".ma");
  for (const std::string& name : names) writeBytes(exportedFile(name), kScene);
  runJob(mayaMultiExport, context);
  for (const std::string& name : names) EXPECT_EQ(readBytes(exportedFile(name)), kFixedScene) << name.size();
  EXPECT_EQ(listFolder(scratchFile("exported/")).size(), names.size());
}

// Another program writes the scene anew, in place, while the fix-up reads
// it. On Linux it may (it honours no lock): whenever it does, the job fails
// and the scene holds exactly what that program wrote. On Windows it cannot
// open the scene for writing while the job reads it, and the job goes on.
TEST_F(MayaJobs, SceneWrittenInPlaceMeanwhileKeepsWhatTheOtherProgramWrote) {
  using in_place_writer::Moment;
  std::string scene;
  while (scene.size() < 4096) scene += kScene + "\n";
  const std::string newer = "//Maya ASCII 2020 scene\r\n\tsetAttr \".vt[1:1]\" 0;\r\n";
  const Moment moments[] = {
      {"right after the open", RewriteMoment::kOpened, 1},
      {"after the first read", RewriteMoment::kRead, 1},
      {"mid-read", RewriteMoment::kRead, 8},
      {"right before the rename", RewriteMoment::kBeforeReplace, 1},
  };
  const fs::path file = scratchFile("exported.ma");
  for (const Moment& when : moments) {
    SCOPED_TRACE(when.what);
    writeBytes(file, scene);
    in_place_writer::WriterAt writer(file, newer, when);
    const int failed = job_outcome::failureCode(
        [&] { fixMayaFile(HeldFolder::open(scratch.slashed()), "exported.ma", 256); });
    const bool wrote = writer.finish();
#ifdef _WIN32
    EXPECT_FALSE(wrote);
    EXPECT_EQ(failed, 1);
    EXPECT_NE(readBytes(file), newer);
#else
    EXPECT_TRUE(wrote);
    EXPECT_EQ(failed, 0) << "the job must fail with JobError";
    EXPECT_EQ(readBytes(file), newer);
#endif
    EXPECT_EQ(listFolder(scratch.slashed()).size(), 1u);
  }
}

// A scene another program has open for writing when the job starts is in
// use: the job fails, and what that program writes afterwards stays.
TEST_F(MayaJobs, SceneOpenForWritingElsewhereFailsAndKeepsWhatIsWritten) {
  const fs::path file = scratchFile("exported.ma");
  writeBytes(file, kScene);
  std::ofstream writer(file, std::ios::binary | std::ios::app);
  ASSERT_TRUE(writer);
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  writer << "\r\n//more";
  writer.close();
  EXPECT_EQ(readBytes(file), kScene + "\r\n//more");
  EXPECT_EQ(listFolder(scratch.slashed()).size(), 1u);
}

#ifdef _WIN32

TEST_F(MayaJobs, ReadOnlyOrHeldSceneFailsAndStaysAsItWas) {
  fs::path file = scratchFile("exported.ma");
  writeBytes(file, kScene);
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(readBytes(file), kScene);

  {
    testing_support::HeldOpen held(file);
    ASSERT_TRUE(held.holding());
    EXPECT_THROW(runJob(mayaExport, context), JobError);
  }
  EXPECT_EQ(readBytes(file), kScene);
}

#else

using job_outcome::failureCode;

TEST_F(MayaJobs, SceneThatIsNotUtf8FailsAndStaysAsItWas) {
  std::string bytes = kScene + "\n\tsetAttr \".nm\" -type \"string\" \"caf\xE9\";\n";
  writeBytes(scratchFile("exported.ma"), bytes);
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  EXPECT_EQ(readBytes(scratchFile("exported.ma")), bytes);
}

TEST_F(MayaJobs, ReadOnlySceneFailsAndStaysAsItWas) {
  ASSERT_EQ(chown(scratch.path().c_str(), 65534, 65534), 0);  // the scratch folder is its user's own
  fs::path file = scratchFile("exported.ma");
  writeBytes(file, kScene);
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  int result =
      testing_support::runUnprivileged([&] { return failureCode([&] { runJob(mayaExport, context); }); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file), kScene);
}

// A scene another program holds under flock, the Linux counterpart of one
// held open without sharing, is in use: the job fails and leaves it, and the
// holder may go on writing it.
TEST_F(MayaJobs, HeldSceneFailsAndStaysAsItWas) {
  fs::path file = scratchFile("exported.ma");
  writeBytes(file, kScene);
  {
    testing_support::HeldOpen held(file);
    ASSERT_TRUE(held.holding());
    EXPECT_THROW(runJob(mayaExport, context), JobError);
  }
  EXPECT_EQ(readBytes(file), kScene);
  EXPECT_EQ(listFolder(scratch.slashed()).size(), 1u);
}

TEST_F(MayaJobs, ReadOnlySceneIsRefusedEvenByRoot) {
  fs::path file = scratchFile("exported.ma");
  writeBytes(file, kScene);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  EXPECT_EQ(readBytes(file), kScene);
  EXPECT_EQ(listFolder(scratch.slashed()).size(), 1u);
}

// Another user may plant a link to a file of the user running the job.
TEST_F(MayaJobs, LinkedSceneFailsAndItsTargetStaysAsItWas) {
  testing_support::TempDir elsewhere;
  fs::path target = elsewhere.path() / "notes.ma";
  writeBytes(target, kScene);
  fs::create_directory(scratchFile("exported"));
  fs::create_symlink(target, scratchFile("exported.ma"));
  fs::create_symlink(target, exportedFile("a.ma"));
  EXPECT_THROW(runJob(mayaExport, context), JobError);
  EXPECT_THROW(runJob(mayaMultiExport, context), JobError);
  EXPECT_TRUE(fs::is_symlink(scratchFile("exported.ma")));
  EXPECT_TRUE(fs::is_symlink(exportedFile("a.ma")));
  EXPECT_EQ(readBytes(target), kScene);
}

// Each job runs in a child that an alarm ends should it wait on the FIFO.
TEST_F(MayaJobs, FifoNamedLikeASceneFailsWithoutWaiting) {
  fs::create_directory(scratchFile("exported"));
  ASSERT_EQ(mkfifo(scratchFile("exported.ma").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(exportedFile("a.ma").c_str(), 0600), 0);
  for (auto job : {&mayaExport, &mayaMultiExport}) {
    int result = testing_support::runInChild([&] {
      alarm(10);
      return failureCode([&] { runJob(job, context); });
    });
    EXPECT_EQ(result, 0);
  }
}

TEST_F(MayaJobs, FullDiskFailsAndLeavesTheSceneAsItWas) {
  // Big enough that its rewrite cannot fit below the limit.
  std::string big;
  while (big.size() < 64 * 1024) big += kScene + "\n";
  fs::path file = scratchFile("exported.ma");
  writeBytes(file, big);
  int result = testing_support::runWithFileSizeLimit(
      16 * 1024, [&] { return failureCode([&] { runJob(mayaExport, context); }); });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(readBytes(file) == big);
  EXPECT_EQ(listFolder(scratch.slashed()).size(), 1u);
}

#endif

}  // namespace quillmere
