// The six jobs end to end: the job driver run as a process of its own from a
// program folder inside a host install, on the fixed scratch folder (the real
// "C:/temp/" on Windows), and the tree, its bytes and the host's start line
// compared afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillmere/core/test_support/job_driver_e2e.h"

#ifdef _WIN32
#include <windows.h>

#include <optional>

#include "test_support/held_open.h"
#endif

namespace quillmere {

namespace fs = std::filesystem;
using job_driver_e2e::Installation;
using job_driver_e2e::kDone;
using job_driver_e2e::kJobFailed;
using job_driver_e2e::kNoSuchJob;
using job_driver_e2e::ScratchFolder;
using job_driver_e2e::Tree;

namespace {

// Stands for an absent scratch folder, before and after a job.
const Tree kNoFolder = {{"(no scratch folder)", ""}};

// A scene with something for both passes of the Maya fix-up and every kind
// of line end.
const std::string kScene =
    "//Maya ASCII 2020 scene\n"
    "\tsetAttr \".vt[5:5]\" -type \"float3\" 1.#QNAN 0 1.#QNAN0;\r\n"
    "\tsetAttr -s 8 \".vt[0:7]\";\r"
    "\tsetAttr \".uvst[0].uvsp[5:5]\" -type \"float2\" 0 1;\n"
    "\tsetAttr \".pt[a:a]\" .#Q.#QNANNAN;";
const std::string kFixedScene =
    "//Maya ASCII 2020 scene\r\n"
    "\tsetAttr \".vt[5]\" -type \"float3\" 1 0 10;\r\n"
    "\tsetAttr -s 8 \".vt[0:7]\";\r\n"
    "\tsetAttr \".uvst[0].uvsp[5:5]\" -type \"float2\" 0 1;\r\n"
    "\tsetAttr \".pt[a]\" .#QNAN;";

const std::string kObj = "#C\ng a\n";

void make(const ScratchFolder& scratch, const Tree& tree) {
  if (tree != kNoFolder) scratch.make(tree);
}

Tree treeOf(const ScratchFolder& scratch) { return scratch.exists() ? scratch.tree() : kNoFolder; }

// The recorded starts of the host: none, or one for `script`.
std::vector<std::string> startsFor(const Installation& install, const char* script) {
  if (script == nullptr) return {};
  return {install.startFor(script)};
}

struct JobCase {
  const char* job;
  Tree before;
  Tree after;
  const char* script;  // host script the job starts the host with, or nullptr
  int exitCode;
};

void runCase(const JobCase& c, const Installation& install) {
  SCOPED_TRACE(std::string(c.job) + " on " + ::testing::PrintToString(c.before));
  ScratchFolder scratch;
  make(scratch, c.before);
  EXPECT_EQ(install.run(c.job), c.exitCode);
  EXPECT_EQ(treeOf(scratch), c.after);
  EXPECT_EQ(install.host().starts(), startsFor(install, c.script));
}

}  // namespace

TEST(JobsEndToEnd, EachJobOnTheFixedScratchFolder) {
  const JobCase cases[] = {
      {"VQ_MayaExport",
       {{"exported.ma", kScene}, {"exported/", ""}, {"exported/a.ma", kScene}},
       {{"exported.ma", kFixedScene}, {"exported/", ""}, {"exported/a.ma", kScene}},
       nullptr,
       kDone},
      {"VQ_MayaMultiExport",
       {{"exported.ma", kScene},
        {"exported/a.ma", kScene},
        {"exported/B.MA", kScene},
        {"exported/c.obj", kObj},
        {"exported/d.ma.bak", kScene},
        {"exported/sub/", ""}},
       {{"exported.ma", kScene},
        {"exported/", ""},
        {"exported/a.ma", kFixedScene},
        {"exported/B.MA", kFixedScene},
        {"exported/c.obj", kObj},
        {"exported/d.ma.bak", kScene},
        {"exported/sub/", ""}},
       nullptr,
       kDone},
      {"VQ_ObjExport",
       {{"exported.mtl", "newmtl defaultMat\r\n"},
        {"exported.obj",
         "Fenwold export #my cube.1\r\nmtllib exported.mtl\r\ng a\r\nv 1 2 3\r\n"
         "usemtl defaultMat\r\ng b\r\nf 1 2 3\r\n"},
        {"exported/Other.obj", kObj}},
       {{"exported.obj", "g my_cube_1_1\r\nv 1 2 3\r\ng my_cube_1_2\r\nf 1 2 3\r\n"},
        {"exported/", ""},
        {"exported/Other.obj", kObj}},
       "VQ_ObjExport.fsc",
       kDone},
      {"VQ_ObjMultiExport",
       {{"exported.obj", kObj},
        {"exported/Cube.obj", "g a\nmtllib Cube.mtl\nmtllib exported.mtl\nusemtl defaultMat\ng b\r\nf 1\n"},
        {"exported/My Part.OBJ", "g p\n"},
        {"exported/Cube.mtl", "m"},
        {"exported/tex.MTL/skin.png", "p"},
        {"exported/a.ma", kScene}},
       {{"exported.obj", kObj},
        {"exported/", ""},
        {"exported/Cube.obj", "g Cube_1\r\nmtllib exported.mtl\r\ng Cube_2\r\nf 1\r\n"},
        {"exported/My Part.OBJ", "g My Part\r\n"},
        {"exported/a.ma", kScene}},
       "VQ_ObjMultiExport.fsc",
       kDone},
      {"VQ_ExportCleanup",
       {{"exported.ma", "1"},
        {"exported.obj", "2"},
        {"exported.mtl", "3"},
        {"notes.txt", "4"},
        {"old/x.txt", "6"},
        {"exported.old/", ""},
        {"exported/a.ma", "7"},
        {"exported/b.OBJ", "8"},
        {"exported/c.FBX", "9"},
        {"exported/c.mtl", "10"},
        {"exported/textures/t.png", "11"}},
       {{"exported.ma", "1"},
        {"exported.obj", "2"},
        {"exported.mtl", "3"},
        {"exported/", ""},
        {"exported/a.ma", "7"},
        {"exported/b.OBJ", "8"},
        {"exported/c.FBX", "9"}},
       nullptr,
       kDone},
      // A file named just "exported" is no export result; it cannot stand
      // beside the folder of that name.
      {"VQ_ExportCleanup",
       {{"exported", "1"}, {"exported.obj", "2"}},
       {{"exported.obj", "2"}},
       nullptr,
       kDone},
      {"QuillmereCleanup",
       {{"exported.ma", "1"}, {"exported.old/x", "3"}, {"exported/a.ma", "4"}},
       kNoFolder,
       "QuillmereCleanup.fsc",
       kDone},
      {"QuillmereCleanup",
       {{"exported.ma", "1"}, {"Exported.obj", "2"}, {"notes/x", "3"}},
       {{"Exported.obj", "2"}, {"notes/", ""}, {"notes/x", "3"}},
       "QuillmereCleanup.fsc",
       kDone},
      {"QuillmereCleanup", {{"exported", "1"}}, kNoFolder, "QuillmereCleanup.fsc", kDone},
      {"QuillmereCleanup", kNoFolder, kNoFolder, "QuillmereCleanup.fsc", kDone},
      // The job table matches the name's letter case exactly.
      {"vq_exportcleanup", {{"notes.txt", "1"}}, {{"notes.txt", "1"}}, nullptr, kNoSuchJob},
  };
  for (const JobCase& c : cases) runCase(c, Installation());
}

// The host executable is looked for before "FStartup" in exactly this letter
// case: without it every host-launching job fails after its file work.
TEST(JobsEndToEnd, HostJobsFailWhenFStartupIsWrittenInAnotherCase) {
  const JobCase cases[] = {
      {"VQ_ObjExport", {{"exported.obj", kObj}}, {{"exported.obj", "g C\r\n"}}, nullptr, kJobFailed},
      {"VQ_ObjMultiExport",
       {{"exported/C.obj", "g a\n"}},
       {{"exported/", ""}, {"exported/C.obj", "g C\r\n"}},
       nullptr,
       kJobFailed},
      {"QuillmereCleanup", {{"exported.ma", "1"}}, kNoFolder, nullptr, kJobFailed},
  };
  for (const char* startup : {"fstartup", "FSTARTUP"}) {
    SCOPED_TRACE(startup);
    for (const JobCase& c : cases) runCase(c, Installation(startup));
  }
}

#ifdef _WIN32

namespace {

// How another process keeps a file from the jobs.
enum class Hold {
  kNoSharing,        // open without any sharing
  kReadSharingOnly,  // readers welcome, no writer, no deletion
  kNoDeleteSharing,  // readers and writers welcome, no deletion
  kReadOnly,         // the read-only attribute, no handle
};

DWORD shareModeOf(Hold hold) {
  switch (hold) {
    case Hold::kNoSharing:
      return 0;
    case Hold::kReadSharingOnly:
      return FILE_SHARE_READ;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

bool isReadOnly(const fs::path& file) {
  DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

// Another process holds a file, or the file is read-only: a rewrite or a
// file deletion fails and ends the job there, a tree removal leaves the file
// with its parents and goes on.
TEST(JobsEndToEnd, FilesKeptFromTheJobsByWindows) {
  struct Case {
    const char* what;
    JobCase run;
    std::string held;
    std::vector<Hold> holds;
  } cases[] = {
      {"Maya rewrite of a held file",
       {"VQ_MayaExport", {{"exported.ma", kScene}}, {{"exported.ma", kScene}}, nullptr, kJobFailed},
       "exported.ma",
       {Hold::kReadSharingOnly}},
      {"OBJ rewrite of a held file",
       {"VQ_ObjExport",
        {{"exported.obj", kObj}, {"exported.mtl", "m"}},
        {{"exported.obj", kObj}},
        nullptr,
        kJobFailed},
       "exported.obj",
       {Hold::kReadSharingOnly}},
      {"OBJ read of a file held without sharing",
       {"VQ_ObjMultiExport",
        {{"exported/C.obj", kObj}},
        {{"exported/", ""}, {"exported/C.obj", kObj}},
        nullptr,
        kJobFailed},
       "exported/C.obj",
       {Hold::kNoSharing}},
      {"material file held without sharing",
       {"VQ_ObjExport",
        {{"exported.obj", kObj}, {"exported.mtl", "m"}},
        {{"exported.obj", kObj}, {"exported.mtl", "m"}},
        nullptr,
        kJobFailed},
       "exported.mtl",
       {Hold::kNoSharing}},
      // The job ends at the refused file: neither the second pass, nor the
      // removal of the scratch folder, nor the host launch follows.
      {"refused file in the first cleanup pass",
       {"VQ_ExportCleanup",
        {{"notes.txt", "1"}, {"exported/c.mtl", "2"}},
        {{"notes.txt", "1"}, {"exported/", ""}, {"exported/c.mtl", "2"}},
        nullptr,
        kJobFailed},
       "notes.txt",
       {Hold::kNoDeleteSharing, Hold::kReadOnly}},
      {"refused export result",
       {"QuillmereCleanup", {{"exported.ma", "1"}}, {{"exported.ma", "1"}}, nullptr, kJobFailed},
       "exported.ma",
       {Hold::kNoSharing, Hold::kReadOnly}},
      // Tree removals ignore what they cannot remove.
      {"held file in a removed tree",
       {"VQ_ExportCleanup",
        {{"old/gone.txt", "1"}, {"old/sub/held.txt", "2"}, {"old/sub2/x", "3"}, {"exported/c.mtl", "4"}},
        {{"old/", ""}, {"old/sub/", ""}, {"old/sub/held.txt", "2"}, {"exported/", ""}},
        nullptr,
        kDone},
       "old/sub/held.txt",
       {Hold::kNoDeleteSharing}},
      {"held file in a removed export folder",
       {"QuillmereCleanup",
        {{"exported.ma", "1"}, {"exported/a.ma", "2"}, {"exported/sub/held.obj", "3"}},
        {{"exported/", ""}, {"exported/sub/", ""}, {"exported/sub/held.obj", "3"}},
        "QuillmereCleanup.fsc",
        kDone},
       "exported/sub/held.obj",
       {Hold::kNoDeleteSharing}},
  };
  for (const Case& c : cases) {
    for (Hold hold : c.holds) {
      SCOPED_TRACE(std::string(c.what) + (hold == Hold::kReadOnly ? ", read-only" : ", held"));
      Installation install;
      ScratchFolder scratch;
      scratch.make(c.run.before);
      fs::path held = scratch.entry(c.held);
      {
        std::optional<testing_support::HeldOpen> holder;
        if (hold == Hold::kReadOnly) {
          ASSERT_TRUE(SetFileAttributesW(held.c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
          holder.emplace(held, shareModeOf(hold));
          ASSERT_TRUE(holder->holding());
        }
        EXPECT_EQ(install.run(c.run.job), c.run.exitCode);
      }
      // Released: now it can be read back.
      EXPECT_EQ(treeOf(scratch), c.run.after);
      EXPECT_EQ(install.host().starts(), startsFor(install, c.run.script));
      if (hold == Hold::kReadOnly) {
        EXPECT_TRUE(isReadOnly(held)) << "attributes are left as they are";
      }
    }
  }
}

#endif  // _WIN32

}  // namespace quillmere
