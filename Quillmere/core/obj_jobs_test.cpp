/*
 * Tests of the two OBJ jobs, each run through runJob on real files in a temporary folder beside a
 * fake host install that records every start. The fixture lays out a scratch folder and an
 * install, and points the job context at them. Each test checks the bytes left in the files
 * (rewritten lines end in CRLF), which entries are gone, and whether the host started once or not
 * at all. Failing runs must leave the OBJ file as it was and start nothing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/test_support/fake_host_install.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/in_place_writer.h"
#include "Quillmere/core/test_support/job_outcome.h"
#include "test_support/test_support.h"
#include "test_support/text_mode.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;
using testing_support::readBytes;

namespace {

// Parent folders are made first, so entries can be written deep inside folders the job will later
// remove or keep.
void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  testing_support::writeBytes(file, bytes);
}

// A scratch folder and a host install whose fake host records every start.
class ObjJobs : public ::testing::Test {
 protected:
  // The scratch folder must exist before any job runs; scratchDir is handed over as text ending in
  // "/".
  ObjJobs() : host_(temp_.path() / "Fen wold") {
    fs::create_directories(scratch());
    context_.scratchDir = fs::path(scratch().string() + "/");
    context_.programDir = plugins() / "Quillmere";
  }

  fs::path scratch() const { return temp_.path() / "temp"; }
  fs::path exported() const { return scratch() / "exported"; }
  fs::path plugins() const { return temp_.path() / "Fen wold" / "FStartup" / "plug ins"; }

  // The one start the fake host should record: the executable at the install's root, with the
  // script under plugins()/"scripts" in the platform's separator form.
  std::vector<std::string> hostStartedWith(const char* script) const {
    return {fake_host::expectedStart(temp_.path() / "Fen wold" / "Fenwold.exe",
                                     fs::path(plugins()).make_preferred() / "scripts" / script)};
  }

  testing_support::TempDir temp_;
  fake_host::Install host_;
  JobContext context_;
};

// ---- VQ_ObjExport ----

TEST_F(ObjJobs, ObjExportRewritesTheFileAndStartsTheHostOnce) {
  writeBytes(scratch() / "exported.mtl", "newmtl defaultMat\r\n");
  writeBytes(scratch() / "exported.obj",
             "Fenwold export #my cube.1\r\nmtllib exported.mtl\r\ng a\r\nv 1 2 3\r\nusemtl defaultMat\r\n"
             "g b\r\n# g a\r\ng a\r\nf 1 2 3");
  host_.steer(300, 3);  // waited for; its failure code does not count
  runJob(objExport, context_);
  // Traced: "#my cube.1" cleans to "my_cube_1"; three group lines mean numbers, both "g a" take 1
  // and "g b" takes 2; "# g a" ends in a group line's text and is renamed too; both material lines
  // go, and "f 1 2 3" without a line end stays.
  EXPECT_EQ(readBytes(scratch() / "exported.obj"),
            testing_support::withCrLf(
                "g my_cube_1_1\nv 1 2 3\ng my_cube_1_2\n# g my_cube_1_1\ng my_cube_1_1\nf 1 2 3"));
  EXPECT_FALSE(fs::exists(scratch() / "exported.mtl"));
  EXPECT_EQ(host_.starts(), hostStartedWith("VQ_ObjExport.fsc"));
}

TEST_F(ObjJobs, ObjExportRemovesAFolderAtTheMaterialPath) {
  writeBytes(scratch() / "exported.mtl" / "inner" / "a.png", "x");
  writeBytes(scratch() / "exported.obj", "#C\ng a\n");
  runJob(objExport, context_);
  EXPECT_FALSE(fs::exists(scratch() / "exported.mtl"));
  // One group line, so the name carries no number.
  EXPECT_EQ(readBytes(scratch() / "exported.obj"), "g C\r\n");
  EXPECT_EQ(host_.starts().size(), 1u);
}

TEST_F(ObjJobs, ObjExportFailsWithoutGroupLinesOrFileAndStartsNothing) {
  // Why each fails: in "g a\n" the only group line is the dropped name line; "v 1" holds none; "g
  // a" lacks its LF and so is no line; in "#C g a" everything sits on the name line.
  const char* texts[] = {"g a\n", "#C\nv 1\n", "#C\ng a", "#C g a\r\n"};
  for (const char* text : texts) {
    writeBytes(scratch() / "exported.mtl", "m");
    writeBytes(scratch() / "exported.obj", text);
    EXPECT_THROW(runJob(objExport, context_), JobError) << text;
    EXPECT_EQ(readBytes(scratch() / "exported.obj"), text);
    // The material entry is removed before the rewrite fails, so it is gone even though the OBJ
    // file is unchanged.
    EXPECT_FALSE(fs::exists(scratch() / "exported.mtl"));
  }
  fs::remove(scratch() / "exported.obj");
  EXPECT_ANY_THROW(runJob(objExport, context_));
  EXPECT_TRUE(host_.starts().empty());
}

TEST_F(ObjJobs, ObjExportFailsAfterItsFileWorkWhenTheHostCannotStart) {
  writeBytes(scratch() / "exported.obj", "#C\ng a\n");
  // This path differs from plugins(), so the launch fails after the rewrite has already been
  // committed.
  context_.programDir = temp_.path() / "Fen wold" / "fstartup" / "plugins" / "Quillmere";
  EXPECT_THROW(runJob(objExport, context_), JobError);
  EXPECT_EQ(readBytes(scratch() / "exported.obj"), "g C\r\n");
  EXPECT_TRUE(host_.starts().empty());
}

// Another program writes the OBJ file anew, in place, during the job's two
// passes. On Linux it may: whenever it does, the job fails before the host
// starts and the file holds exactly what that program wrote. On Windows it
// cannot open the file for writing while the job reads it.
TEST_F(ObjJobs, ObjExportOfAFileWrittenInPlaceMeanwhileKeepsWhatTheOtherProgramWrote) {
  using in_place_writer::Moment;
  const std::string text = "#C\r\ng a\r\nv 1 2 3\r\ng b\r\nf 1 2 3\r\n";
  const std::string newer = "#D\r\ng d\r\n";
  // Each pass reads the whole file and then the end.
  const Moment moments[] = {
      {"right after the open", RewriteMoment::kOpened, 1},
      {"during the first pass", RewriteMoment::kRead, 1},
      {"between the passes", RewriteMoment::kRead, 2},
      {"during the second pass", RewriteMoment::kRead, 3},
      {"right before the rename", RewriteMoment::kBeforeReplace, 1},
  };
  const fs::path file = scratch() / "exported.obj";
  for (const Moment& when : moments) {
    SCOPED_TRACE(when.what);
    writeBytes(file, text);
    const std::size_t startsBefore = host_.starts().size();
    in_place_writer::WriterAt writer(file, newer, when);
    // As the assertions below show, 1 goes with a job that ran to the end and 0 with one that
    // threw JobError.
    const int failed = job_outcome::failureCode([&] { runJob(objExport, context_); });
    const bool wrote = writer.finish();
#ifdef _WIN32
    EXPECT_FALSE(wrote);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(readBytes(file), "g C_1\r\nv 1 2 3\r\ng C_2\r\nf 1 2 3\r\n");
    EXPECT_EQ(host_.starts().size(), startsBefore + 1);
#else
    EXPECT_TRUE(wrote);
    EXPECT_EQ(failed, 0) << "the job must fail with JobError";
    EXPECT_EQ(readBytes(file), newer);
    EXPECT_EQ(host_.starts().size(), startsBefore);
#endif
    // Only exported.obj remains, so no rewrite leaves a temporary file behind.
    EXPECT_EQ(listFolder(scratch()).size(), 1u);
  }
}

// ---- VQ_ObjMultiExport ----

TEST_F(ObjJobs, ObjMultiExportHandlesEveryEntryByItsName) {
  // Traced: "Cube.OBJ" counts as OBJ and names "Cube", and only the exactly matching "mtllib
  // Cube.mtl" goes; "Cube.001.obj" names "Cube" too, so there "mtllib Cube.001.mtl" stays; ".obj"
  // gives an empty name and "g "; a last "usemtl defaultMat" without LF stays; names ending ".mtl"
  // in any case are removed.
  struct Entry {
    const char* name;
    std::string before;
    std::string after;  // empty: the entry is gone
  } entries[] = {
      {"Cube.OBJ", "g a\nmtllib Cube.mtl\nmtllib cube.mtl\nusemtl defaultMat\ng b\n",
       testing_support::withCrLf("g Cube_1\nmtllib cube.mtl\ng Cube_2\n")},
      {"Cube.001.obj", "mtllib Cube.001.mtl\nmtllib Cube.mtl\ng a\r\n",
       testing_support::withCrLf("mtllib Cube.001.mtl\ng Cube\n")},
      {"my part.obj", "#mtllib my part.mtl\ng a\ng b\n",
       testing_support::withCrLf("#mtllib my part.mtl\ng my part_1\ng my part_2\n")},
      {"part{1}.obj", "g a\nmtllib part{1}.mtl \n",
       testing_support::withCrLf("g part{1}\nmtllib part{1}.mtl \n")},
      {".obj", "mtllib .mtl\ng x\n", testing_support::withCrLf("g \n")},
      {"x.mtl.obj", "g a\nusemtl defaultMat", testing_support::withCrLf("g x\nusemtl defaultMat")},
      {"x.obj.mtl", "newmtl a\n", ""},
      {"a.MTL", "newmtl a\n", ""},
      {"scene.ma", "g a\n", "g a\n"},
      {"model.fbx", "g a\n", "g a\n"},
      {"notes.objx", "g a\n", "g a\n"},
  };
  for (const Entry& e : entries) writeBytes(exported() / e.name, e.before);
  writeBytes(exported() / "textures.mtl" / "deep" / "wood.png", "png");
  // A folder that is neither OBJ nor material is left alone, along with the OBJ file inside it.
  writeBytes(exported() / "kept.ma" / "inside.obj", "g a\n");

  runJob(objMultiExport, context_);

  for (const Entry& e : entries) {
    if (e.after.empty()) {
      EXPECT_FALSE(fs::exists(exported() / e.name)) << e.name;
    } else {
      EXPECT_EQ(readBytes(exported() / e.name), e.after) << e.name;
    }
  }
  EXPECT_FALSE(fs::exists(exported() / "textures.mtl"));
  EXPECT_EQ(readBytes(exported() / "kept.ma" / "inside.obj"), "g a\n");
  EXPECT_EQ(host_.starts(), hostStartedWith("VQ_ObjMultiExport.fsc"));
}

TEST_F(ObjJobs, ObjMultiExportStartsTheHostForAnEmptyFolderButNotForAMissingOne) {
  // Without the "exported" folder the job throws before any start; an empty one is no failure.
  EXPECT_ANY_THROW(runJob(objMultiExport, context_));
  EXPECT_TRUE(host_.starts().empty());
  fs::create_directories(exported());
  runJob(objMultiExport, context_);
  EXPECT_EQ(host_.starts(), hostStartedWith("VQ_ObjMultiExport.fsc"));
}

// Entries handled before the failing OBJ file stay handled, those after it
// stay untouched, and the host is not started. The listing's order is the
// system's, so the failing file is whichever OBJ file it lists second.
TEST_F(ObjJobs, ObjMultiExportStopsAtTheFirstFailingFile) {
  for (const char* name : {"Alpha.obj", "Beta.obj", "Gamma.obj"}) writeBytes(exported() / name, "g a\n");
  for (int i = 0; i < 6; ++i) writeBytes(exported() / ("m" + std::to_string(i) + ".mtl"), "m");

  // The system's listing order decides which entries come before the failing file.
  std::vector<fs::path> listing = listFolder(exported());
  std::vector<size_t> objects;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing[i].extension() == ".obj") objects.push_back(i);
  }
  ASSERT_EQ(objects.size(), 3u);
  const size_t failing = objects[1];
  // The group text has no LF, so the file holds no group line and its rewrite throws.
  writeBytes(exported() / listing[failing], "v 1\ng a");

  EXPECT_ANY_THROW(runJob(objMultiExport, context_));

  for (size_t i = 0; i < listing.size(); ++i) {
    const fs::path path = exported() / listing[i];
    // Entries listed before the failing file were handled (material entries removed, OBJ files
    // rewritten); later ones stay untouched.
    const bool handled = i < failing;
    SCOPED_TRACE(listing[i].string());
    if (listing[i].extension() == ".mtl") {
      EXPECT_EQ(fs::exists(path), !handled);
    } else if (i == failing) {
      EXPECT_EQ(readBytes(path), "v 1\ng a");
    } else {
      EXPECT_EQ(readBytes(path),
                handled ? testing_support::withCrLf("g " + listing[i].stem().string() + "\n") : "g a\n");
    }
  }
  EXPECT_TRUE(host_.starts().empty());
}

TEST_F(ObjJobs, ObjMultiExportFailsAtAFolderNamedLikeAnObjFile) {
  // An entry with an OBJ name is handled as a file even when it is a folder, and the job stops
  // there with the folder's content kept.
  writeBytes(exported() / "parts.obj" / "keep.txt", "k");
  EXPECT_ANY_THROW(runJob(objMultiExport, context_));
  EXPECT_EQ(readBytes(exported() / "parts.obj" / "keep.txt"), "k");
  EXPECT_TRUE(host_.starts().empty());
}

// A material folder whose content cannot all be removed is no failure.
TEST_F(ObjJobs, ObjMultiExportGoesOnPastAMaterialFolderItCannotEmpty) {
  writeBytes(exported() / "Cube.obj", "g a\n");
  writeBytes(exported() / "textures.mtl" / "free.png", "f");
  writeBytes(exported() / "textures.mtl" / "locked" / "held.png", "h");
#ifdef _WIN32
  // A file held open without delete sharing cannot be deleted.
  std::ifstream held(exported() / "textures.mtl" / "locked" / "held.png");
  runJob(objMultiExport, context_);
  held.close();
#else
  // Unprivileged, the job cannot delete in the root-owned folder "locked";
  // the rest is nobody's own, as a scratch folder must be the user's.
  for (const fs::path& dir : {temp_.path(), temp_.path() / "Fen wold"}) testing_support::openToEveryone(dir);
  for (const fs::path& entry : {exported(), exported() / "textures.mtl",
                                exported() / "textures.mtl" / "free.png", exported() / "Cube.obj"}) {
    ASSERT_EQ(::chown(entry.c_str(), 65534, 65534), 0);
  }
  // runUnprivileged hands back the lambda's value, so 0 means the job ended without an exception.
  EXPECT_EQ(testing_support::runUnprivileged([&] {
              try {
                runJob(objMultiExport, context_);
                return 0;
              } catch (const std::exception& e) {
                fprintf(stderr, "%s\n", e.what());
                return 1;
              }
            }),
            0);
#endif
  // The undeletable file stays while its deletable sibling goes, and the job still rewrites
  // Cube.obj and starts the host.
  EXPECT_EQ(readBytes(exported() / "textures.mtl" / "locked" / "held.png"), "h");
  EXPECT_FALSE(fs::exists(exported() / "textures.mtl" / "free.png"));
  EXPECT_EQ(readBytes(exported() / "Cube.obj"), "g Cube\r\n");
  EXPECT_EQ(host_.starts(), hostStartedWith("VQ_ObjMultiExport.fsc"));
}

}  // namespace

}  // namespace quillmere
