#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/test_support/fake_host_install.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/job_outcome.h"
#include "base/tree_removal.h"
#include "test_support/folder_links.h"
#include "test_support/folder_tree.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;
using folder_links::makeSymbolicFolderLink;
using job_outcome::failureCode;
using testing_support::makeReadOnly;
using testing_support::TempDir;
using Tree = std::vector<std::string>;

namespace {

const char kNoFolder[] = "(no scratch folder)";

// A scratch folder "temp/" and a host install beside it, in a fresh folder.
struct Scene {
  TempDir temp;
  fake_host::Install host{temp.path() / "Fen wold"};
  JobContext context{inFolder(temp.slashed(), "temp/"),
                     temp.path() / "Fen wold" / "FStartup" / "plugins" / "Quillmere"};

  fs::path scratch(const std::string& entry = "") const {
    return inFolder(context.scratchDir, std::string_view(entry));
  }

  // Entries relative to the scratch folder: "a/" a folder, anything else a
  // file holding its own name. The scratch folder itself is made too.
  void make(const Tree& entries) const {
    testing_support::FolderTree tree;
    for (const std::string& entry : entries) tree[entry] = entry.back() == '/' ? "" : entry;
    testing_support::makeTree(context.scratchDir, tree);
  }

  // Everything under the scratch folder, sorted, written as `make` takes it.
  Tree tree() const {
    if (!fs::is_directory(context.scratchDir)) return {kNoFolder};
    Tree entries;
    for (const auto& entry : testing_support::readTree(context.scratchDir)) entries.push_back(entry.first);
    return entries;
  }

  size_t hostStarts() const { return host.starts().size(); }
};

// The last component of an entry as `make` takes it: "b" for "a/b/".
fs::path entryName(std::string entry) {
  if (entry.back() == '/') entry.pop_back();
  return fs::u8path(entry).filename();
}

Tree sorted(Tree tree) {
  std::sort(tree.begin(), tree.end());
  return tree;
}

// Runs `job` while `file` is held by another program: on Windows held open
// without sharing, elsewhere under flock, which the jobs honour as such.
int outcomeWithRefusedFile(const fs::path& file, const std::function<void()>& job) {
  testing_support::HeldOpen holder(file);
  if (!holder.holding()) return 3;
  return failureCode(job);
}

}  // namespace

TEST(ExportCleanup, KeepsTheExportResultsAndTheirFolder) {
  Scene scene;
  scene.make({"exported.ma", "exported.obj", "exported.mtl", "notes.txt", "old/", "old/x.txt",
              "exported/a.ma", "exported/b.OBJ", "exported/c.FBX", "exported/c.mtl", "exported/textures/",
              "exported/textures/t.png"});
  runJob(exportCleanup, scene.context);
  EXPECT_EQ(scene.tree(), (Tree{"exported.ma", "exported.mtl", "exported.obj", "exported/", "exported/a.ma",
                                "exported/b.OBJ", "exported/c.FBX"}));
  EXPECT_EQ(scene.hostStarts(), 0u);
}

TEST(QuillmereCleanup, RemovesTheExportResultsThenTheEmptyFolderThenStartsTheHost) {
  Tree results = {"exported.ma",   "exported.obj",  "exported.mtl",      "exported/",
                  "exported/a.ma", "exported/sub/", "exported/sub/b.obj"};
  {
    Scene scene;
    scene.make(results);
    runJob(quillmereCleanup, scene.context);
    EXPECT_EQ(scene.tree(), Tree{kNoFolder});
    EXPECT_EQ(scene.hostStarts(), 1u);
  }
  {
    Scene scene;
    results.push_back("notes.txt");
    scene.make(results);
    runJob(quillmereCleanup, scene.context);
    EXPECT_EQ(scene.tree(), Tree{"notes.txt"});
    EXPECT_EQ(scene.hostStarts(), 1u);
  }
}

TEST(CleanupJobs, CompareTheStemCaseSensitively) {
  struct Case {
    Tree before;
    Tree afterExportCleanup;
    Tree afterQuillmereCleanup;
  } cases[] = {
      {{"exported.old/", "exported.old/x.ma"}, {}, {kNoFolder}},
      {{"exported.old"}, {"exported.old"}, {kNoFolder}},
      {{"exported"}, {}, {kNoFolder}},
      {{"Exported.ma"}, {}, {"Exported.ma"}},
      {{"Exported/", "Exported/a.ma"}, {}, {"Exported/", "Exported/a.ma"}},
      {{".exported", ".hidden/", ".hidden/x"}, {}, {".exported", ".hidden/", ".hidden/x"}},
      {{"exported.ma.bak", "exported/exported.ma.bak", "exported/MODEL.FBX", "exported/.ma"},
       {"exported.ma.bak", "exported/", "exported/.ma", "exported/MODEL.FBX"},
       {kNoFolder}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    Scene forExport;
    forExport.make(c.before);
    runJob(exportCleanup, forExport.context);
    EXPECT_EQ(forExport.tree(), c.afterExportCleanup);

    Scene forQuillmere;
    forQuillmere.make(c.before);
    runJob(quillmereCleanup, forQuillmere.context);
    EXPECT_EQ(forQuillmere.tree(), c.afterQuillmereCleanup);
    EXPECT_EQ(forQuillmere.hostStarts(), 1u);
  }
}

TEST(CleanupJobs, AnUndeletableFileEndsTheJobAtThatEntry) {
  struct Case {
    const char* name;
    JobBody job;
    Tree before;
    std::string undeletable;
    Tree doomed;  // the entries of its folder the job would delete
    Tree after;   // what else must be there afterwards
  } cases[] = {
      {"first pass",
       exportCleanup,
       {"notes.txt", "a.txt", "b.txt", "old/", "old/x", "exported.ma", "exported/c.mtl"},
       "notes.txt",
       {"a.txt", "b.txt", "old/"},
       {"exported.ma", "exported/", "exported/c.mtl"}},
      {"second pass",
       exportCleanup,
       {"notes.txt", "exported/c.mtl", "exported/d.txt", "exported/e.txt", "exported/tex/",
        "exported/tex/t.png", "exported/a.ma"},
       "exported/c.mtl",
       {"exported/d.txt", "exported/e.txt", "exported/tex/"},
       {"exported/", "exported/a.ma"}},
      {"QuillmereCleanup",
       quillmereCleanup,
       {"exported.ma", "exported.obj", "exported.mtl", "exported.old/", "exported.old/x", "notes.txt"},
       "exported.ma",
       {"exported.obj", "exported.mtl", "exported.old/"},
       {"notes.txt"}},
  };
  for (bool readOnly : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (readOnly ? ", read-only" : ", refused"));
      Scene scene;
      scene.make(c.before);
      fs::path file = scene.scratch(c.undeletable);
      // Which entries go depends on where the system lists the refused one.
      std::vector<fs::path> order = listFolder(file.parent_path());
      auto refusedAt = std::find(order.begin(), order.end(), file.filename());
      auto job = [&] { runJob(c.job, scene.context); };
      int result = 0;
      if (readOnly) {
        makeReadOnly(file);
        result = failureCode(job);
      } else {
        result = outcomeWithRefusedFile(file, job);
      }
      EXPECT_EQ(result, 0) << "the job must fail with JobError";

      Tree expected = c.after;
      expected.push_back(c.undeletable);
      for (const std::string& entry : c.doomed) {
        if (std::find(order.begin(), refusedAt, entryName(entry)) != refusedAt) continue;  // gone
        for (const std::string& inside : c.before) {
          if (inside.rfind(entry, 0) == 0) expected.push_back(inside);
        }
      }
      EXPECT_EQ(scene.tree(), sorted(expected));
      EXPECT_EQ(scene.hostStarts(), 0u);
    }
  }
}

TEST(CleanupJobs, GoOnWhenATreeRemovalLeavesSomethingBehind) {
  Tree before = {"old/",         "old/sub/",      "old/sub/keep.txt",
                 "old/gone.txt", "exported.old/", "exported.old/keep.txt",
                 "notes.txt",    "exported/c.mtl"};
  Scene forExport;
  forExport.make(before);
  makeReadOnly(forExport.scratch("old/sub/keep.txt"));
  makeReadOnly(forExport.scratch("exported.old/keep.txt"));
  runJob(exportCleanup, forExport.context);
  EXPECT_EQ(forExport.tree(), (Tree{"exported.old/", "exported.old/keep.txt", "exported/", "old/", "old/sub/",
                                    "old/sub/keep.txt"}));

  Scene forQuillmere;
  forQuillmere.make({"exported.old/", "exported.old/keep.txt", "exported.old/gone.txt", "exported.ma"});
  makeReadOnly(forQuillmere.scratch("exported.old/keep.txt"));
  runJob(quillmereCleanup, forQuillmere.context);
  EXPECT_EQ(forQuillmere.tree(), (Tree{"exported.old/", "exported.old/keep.txt"}));
  EXPECT_EQ(forQuillmere.hostStarts(), 1u);
}

// A walk that ran out of memory or descriptors left entries it never tried:
// unlike an entry that cannot be removed, that fails the job.
TEST(CleanupJobs, ARemovalThatRunsOutOfResourcesFailsTheJob) {
  for (JobBody job : {exportCleanup, quillmereCleanup}) {
    SCOPED_TRACE(job == exportCleanup ? "ExportCleanup" : "QuillmereCleanup");
    Scene scene;
    scene.make({"old/", "old/sub/", "old/sub/a.txt", "exported.old/", "exported.old/sub/",
                "exported.old/sub/b.txt"});
    base::setTreeRemovalHook([](const fs::path&, std::size_t depth) {
      if (depth >= 2) throw std::bad_alloc();
    });
    EXPECT_EQ(failureCode([&] { runJob(job, scene.context); }), 0);
    base::setTreeRemovalHook(nullptr);
  }
}

TEST(CleanupJobs, NeverRemoveWhatALinkPointsTo) {
  struct Case {
    JobBody job;
    Tree after;
  } cases[] = {
      {exportCleanup, {"exported/"}},
      {quillmereCleanup, {"old/", "old/link"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.make({"old/", "exported/"});
    fs::path outside = scene.temp.path() / "outside";
    fs::create_directories(outside / "sub");
    testing_support::writeBytes(outside / "sub" / "x.ma", "x");
    for (const char* link : {"old/link", "exported/link", "exported.link"}) {
      if (!makeSymbolicFolderLink(scene.scratch(link), outside)) GTEST_SKIP() << "no folder links here";
    }
    runJob(c.job, scene.context);
    EXPECT_EQ(scene.tree(), c.after);
    EXPECT_EQ(testing_support::readBytes(outside / "sub" / "x.ma"), "x");
  }
}

TEST(CleanupJobs, TakeAMissingEmptyOrFileScratchFolderInTheirStride) {
  enum Kind { kMissing, kEmpty, kFile };
  struct Case {
    Kind kind;
    Tree afterExportCleanup;
    Tree afterQuillmereCleanup;
  } cases[] = {
      {kMissing, {kNoFolder}, {kNoFolder}},
      {kEmpty, {}, {kNoFolder}},
      {kFile, {kNoFolder}, {kNoFolder}},
  };
  for (const Case& c : cases) {
    for (bool quillmere : {false, true}) {
      SCOPED_TRACE(std::to_string(c.kind) + (quillmere ? " QuillmereCleanup" : " ExportCleanup"));
      Scene scene;
      fs::path folder = scene.temp.path() / "temp";
      if (c.kind == kEmpty) fs::create_directory(folder);
      if (c.kind == kFile) testing_support::writeBytes(folder, "not a folder");
      if (quillmere) {
        runJob(quillmereCleanup, scene.context);
      } else {
        runJob(exportCleanup, scene.context);
      }
      EXPECT_EQ(scene.tree(), quillmere ? c.afterQuillmereCleanup : c.afterExportCleanup);
      EXPECT_EQ(scene.hostStarts(), quillmere ? 1u : 0u);
      if (c.kind == kFile) {
        EXPECT_EQ(testing_support::readBytes(folder), "not a folder");
      }
    }
  }
}

// "exported" as a link to a folder elsewhere is no export folder: it goes
// itself, and nothing behind it is listed or removed.
TEST(CleanupJobs, AnExportFolderThatIsALinkGoesItself) {
  for (auto job : {exportCleanup, quillmereCleanup}) {
    Scene scene;
    scene.make({"exported.ma"});
    fs::path outside = scene.temp.path() / "outside";
    fs::create_directories(outside / "sub");
    testing_support::writeBytes(outside / "notes.txt", "notes");
    testing_support::writeBytes(outside / "keep.ma", "keep");
    if (!makeSymbolicFolderLink(scene.scratch("exported"), outside)) GTEST_SKIP() << "no folder links here";
    runJob(job, scene.context);
    EXPECT_FALSE(fs::exists(fs::symlink_status(scene.scratch("exported"))));
    EXPECT_EQ(testing_support::readBytes(outside / "notes.txt"), "notes");
    EXPECT_EQ(testing_support::readBytes(outside / "keep.ma"), "keep");
    EXPECT_TRUE(fs::is_directory(outside / "sub"));
  }
}

namespace {

struct NamedJob {
  const char* name;
  JobBody job;
};

const NamedJob kAllJobs[] = {
    {"VQ_ExportCleanup", exportCleanup},     {"VQ_MayaExport", mayaExport},
    {"VQ_MayaMultiExport", mayaMultiExport}, {"VQ_ObjExport", objExport},
    {"VQ_ObjMultiExport", objMultiExport},   {"QuillmereCleanup", quillmereCleanup},
};

const Tree kExports = {"exported.ma", "exported.obj",  "exported.mtl",   "notes.txt",
                       "exported/",   "exported/a.ma", "exported/b.obj", "exported/b.mtl"};

}  // namespace

// A scratch folder that others may change under a job is not worked on.
TEST(AllJobs, LeaveAScratchFolderThatIsNotTheUsersUntouched) {
  for (const NamedJob& job : kAllJobs) {
    SCOPED_TRACE(job.name);
    {
      Scene scene;
      scene.make(kExports);
      const Tree before = scene.tree();
#ifdef _WIN32
      // Windows leaves who may write "C:\temp" to its ACL; a junction in
      // its place is what the jobs refuse there.
      fs::path real = scene.temp.path() / "real";
      fs::rename(scene.context.scratchDir, real);
      if (!makeSymbolicFolderLink(scene.temp.path() / "temp", real)) GTEST_SKIP() << "no folder links here";
      EXPECT_EQ(failureCode([&] { runJob(job.job, scene.context); }), 0);
      fs::remove(scene.temp.path() / "temp");
      fs::rename(real, scene.temp.path() / "temp");
#else
      fs::permissions(scene.context.scratchDir, fs::perms::others_write, fs::perm_options::add);
      EXPECT_EQ(failureCode([&] { runJob(job.job, scene.context); }), 0);
#endif
      EXPECT_EQ(scene.tree(), before);
      EXPECT_EQ(scene.hostStarts(), 0u);
    }
#ifndef _WIN32
    {
      Scene scene;
      scene.make(kExports);
      const Tree before = scene.tree();
      fs::path real = scene.temp.path() / "real";
      fs::rename(scene.temp.path() / "temp", real);
      ASSERT_TRUE(makeSymbolicFolderLink(scene.temp.path() / "temp", real));
      EXPECT_EQ(failureCode([&] { runJob(job.job, scene.context); }), 0);
      fs::remove(scene.temp.path() / "temp");
      fs::rename(real, scene.temp.path() / "temp");
      EXPECT_EQ(scene.tree(), before);
      EXPECT_EQ(scene.hostStarts(), 0u);
    }
#endif
  }
}

// The multi-object jobs list "exported/": a link in its place fails them
// before anything behind it is read or changed.
TEST(AllJobs, MultiObjectJobsFailOnAnExportFolderThatIsALink) {
  for (const NamedJob& job : {kAllJobs[2], kAllJobs[4]}) {
    SCOPED_TRACE(job.name);
    Scene scene;
    scene.make({"exported.ma"});
    fs::path outside = scene.temp.path() / "outside";
    fs::create_directories(outside);
    testing_support::writeBytes(outside / "a.ma", "\tsetAttr \".vt[5:5]\" 1.#QNAN;\n");
    testing_support::writeBytes(outside / "b.obj", "g a\n");
    testing_support::writeBytes(outside / "b.mtl", "m");
    if (!makeSymbolicFolderLink(scene.scratch("exported"), outside)) GTEST_SKIP() << "no folder links here";
    EXPECT_EQ(failureCode([&] { runJob(job.job, scene.context); }), 0);
    EXPECT_EQ(testing_support::readBytes(outside / "a.ma"), "\tsetAttr \".vt[5:5]\" 1.#QNAN;\n");
    EXPECT_EQ(testing_support::readBytes(outside / "b.obj"), "g a\n");
    EXPECT_EQ(testing_support::readBytes(outside / "b.mtl"), "m");
    EXPECT_EQ(scene.hostStarts(), 0u);
  }
}

#ifndef _WIN32
namespace {

// What another local user plants under `dir`: a folder of its own, open to
// all, holding a file and exported/ with a file and a link, named like one
// of the victim's folders, to `victimFolder`. 0 when it could.
int plantForeignScratch(const fs::path& dir, const fs::path& victimFolder) {
  return testing_support::runUnprivileged([&] {
    std::error_code error;
    fs::create_directories(dir / "exported", error);
    if (error || ::chmod(dir.c_str(), 0777) != 0 || ::chmod((dir / "exported").c_str(), 0777) != 0) return 1;
    testing_support::writeBytes(dir / "notes.txt", "theirs");
    testing_support::writeBytes(dir / "exported" / "theirs.txt", "theirs");
    fs::create_directory_symlink(victimFolder, dir / "exported" / "precious", error);
    return error ? 1 : 0;
  });
}

// The victim's own folder outside the scratch folder, which no one else may
// read, and what it holds.
const Tree kPrecious = {"precious/", "precious/a.txt", "precious/sub/", "precious/sub/b.txt"};

struct Victim {
  testing_support::TempDir home;
  Victim() {
    testing_support::FolderTree tree;
    for (const std::string& entry : kPrecious) tree[entry] = entry.back() == '/' ? "" : entry;
    testing_support::makeTree(home.path(), tree);
  }
  Tree tree() const {
    Tree entries;
    for (const auto& entry : testing_support::readTree(home.path())) entries.push_back(entry.first);
    return entries;
  }
};

Tree foreignTree(const fs::path& dir) {
  Tree entries;
  for (const auto& entry : testing_support::readTree(dir)) entries.push_back(entry.first);
  return entries;
}

const Tree kForeign = {"exported/", "exported/precious", "exported/theirs.txt", "notes.txt"};

}  // namespace

// Another user's folder that appears at the scratch folder's path once a job
// has found none there is never worked on: a missing scratch folder stays
// missing for the whole job.
TEST(CleanupJobs, AScratchFolderMissingAtTheStartStaysMissing) {
  for (JobBody job : {exportCleanup, quillmereCleanup}) {
    Scene scene;
    Victim victim;
    testing_support::openToEveryone(scene.temp.path());
    const fs::path scratch = scene.temp.path() / "temp";
    int planted = -1;
    setHeldFolderHook([&](const fs::path& dir) {
      if (dir == scene.context.scratchDir && planted == -1) {
        planted = plantForeignScratch(scratch, victim.home.path() / "precious");
      }
    });
    EXPECT_NO_THROW(runJob(job, scene.context));
    setHeldFolderHook(nullptr);
    ASSERT_EQ(planted, 0);
    EXPECT_EQ(victim.tree(), kPrecious);
    EXPECT_EQ(foreignTree(scratch), kForeign);
  }
}

// The scratch folder held by a job is renamed away and another user's folder
// put in its place, at one moment or another of the job: the job goes on in
// the folder it holds, and neither the other user's folder nor the victim's
// folder it links to loses anything.
TEST(CleanupJobs, AScratchFolderSwappedUnderTheJobIsNotFollowed) {
  enum When { kScratchHeld, kExportedHeld, kFirstRemoval };
  for (When when : {kScratchHeld, kExportedHeld, kFirstRemoval}) {
    for (JobBody job : {exportCleanup, quillmereCleanup}) {
      SCOPED_TRACE(std::to_string(when) + (job == exportCleanup ? " ExportCleanup" : " QuillmereCleanup"));
      Scene scene;
      Victim victim;
      scene.make({"notes.txt", "old/", "old/x.txt", "exported.ma", "exported/", "exported/c.mtl",
                  "exported/d/", "exported/d/e.txt", "exported/a.ma"});
      testing_support::openToEveryone(scene.temp.path());
      const fs::path scratch = scene.temp.path() / "temp";
      const fs::path moved = scene.temp.path() / "moved";
      int planted = -1;
      auto swap = [&] {
        if (planted != -1) return;
        fs::rename(scratch, moved);
        planted = plantForeignScratch(scratch, victim.home.path() / "precious");
      };
      setHeldFolderHook([&](const fs::path& dir) {
        if ((when == kScratchHeld && dir == scene.context.scratchDir) ||
            (when == kExportedHeld && dir == scene.scratch("exported/"))) {
          swap();
        }
      });
      if (when == kFirstRemoval) base::setTreeRemovalHook([&](const fs::path&, std::size_t) { swap(); });
      EXPECT_NO_THROW(runJob(job, scene.context));
      setHeldFolderHook(nullptr);
      base::setTreeRemovalHook(nullptr);
      if (job == quillmereCleanup && when == kExportedHeld) {
        EXPECT_EQ(planted, -1);  // QuillmereCleanup never opens exported/
        continue;
      }
      ASSERT_EQ(planted, 0);
      EXPECT_EQ(victim.tree(), kPrecious);
      EXPECT_EQ(foreignTree(scratch), kForeign);
      Tree left;
      for (const auto& entry : testing_support::readTree(moved)) left.push_back(entry.first);
      EXPECT_EQ(left, job == exportCleanup ? (Tree{"exported.ma", "exported/", "exported/a.ma"})
                                           : (Tree{"notes.txt", "old/", "old/x.txt"}));
    }
  }
}
#endif

#ifndef _WIN32
// A FIFO would make any job that opened it wait for ever: the cleanups
// remove such entries without opening them.
TEST(CleanupJobs, RemoveFifosWithoutOpeningThem) {
  for (auto job : {exportCleanup, quillmereCleanup}) {
    Scene scene;
    scene.make({"exported.obj", "exported/", "exported/b.obj"});
    for (const char* fifo : {"exported.ma", "exported/a.ma", "exported/c.mtl"}) {
      ASSERT_EQ(mkfifo(scene.scratch(fifo).c_str(), 0600), 0);
    }
    const int result = testing_support::runInChild([&] {
      alarm(10);
      return failureCode([&] { runJob(job, scene.context); });
    });
    EXPECT_EQ(result, 1) << "the job must end normally";
    if (job == exportCleanup) {
      EXPECT_EQ(scene.tree(), (Tree{"exported.obj", "exported/", "exported/b.obj"}));
    } else {
      EXPECT_EQ(scene.tree(), Tree{kNoFolder});
    }
  }
}
#endif

}  // namespace quillmere
