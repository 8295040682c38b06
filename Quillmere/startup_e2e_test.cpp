// The start-up sequence end to end: the built program in a program folder of
// its own, with real jobs on the fixed scratch folder.
#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Quillmere/core/exit_codes.h"
#include "test_support/folder_set_aside.h"
#include "test_support/program_run.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::waitForExit;
using testing_support::writeBytes;

namespace {

// The program started from `folder` with `env` ("NAME=value") added; its
// pid, or -1.
pid_t startProgram(const fs::path& folder, const std::vector<std::string>& env = {}) {
  return testing_support::startProgram(folder / "Quillmere", {}, [&env] {
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
  });
}

int runProgram(const fs::path& folder, const std::vector<std::string>& env = {}) {
  return waitForExit(startProgram(folder, env));
}

// The exit code of the program `pid`, as waitForExit gives it; one that
// still runs after 30 s is stopped and fails the test.
int exitWithoutHanging(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    siginfo_t ended{};
    if (waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitForExit(pid);
      ADD_FAILURE() << "the program hangs";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return waitForExit(pid);
}

// A program folder: the built program with its form and icon file.
class ProgramFolder {
 public:
  explicit ProgramFolder(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    fs::copy_file(QUILLMERE_PROGRAM, folder_ / "Quillmere");
    for (const char* file : {"Quillmere.ui", "FLogo.ui"})
      fs::copy_file(fs::path(QUILLMERE_SOURCE_DIR) / file, folder_ / file);
  }
  const fs::path& path() const { return folder_; }
  fs::path commandFile() const { return folder_ / "Quillmere.txt"; }
  void command(const std::string& text) const { writeBytes(commandFile(), text); }

 private:
  fs::path folder_;
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : program(dir.path() / "Quillmere") {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing_support::openToEveryone(dir.path());
    testing_support::openToEveryone(program.path());
    writeBytes(dir.path() / "not-a-folder", "");
    fs::create_directories(scratch.path());
  }

  // Makes the single-instance marker impossible to attach to or create: its
  // key file would go into the temporary folder, here a file.
  std::string markerImpossible() const { return "TMPDIR=" + (dir.path() / "not-a-folder").string(); }

  TempDir dir;
  ProgramFolder program;
  // The fixed scratch folder, emptied for the test.
  testing_support::FolderSetAside scratch{fs::path(QUILLMERE_SCRATCH_DIR).parent_path()};
};

TEST_F(StartupTest, NoCommandFileEndsAtOnceWithoutTheMarker) {
  // Had it made the marker, the program would have failed with 1.
  EXPECT_EQ(runProgram(program.path(), {markerImpossible()}), kExitDone);
  EXPECT_FALSE(fs::exists(program.commandFile()));
}

TEST_F(StartupTest, CommandFileThatCannotBeConsumedStays) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool unprivileged;
    int exitCode;
    bool stays;
  };
  const fs::path file = program.commandFile();
  const Case cases[] = {
      {"a folder", [&] { fs::create_directory(file); }, false, kExitStartFailed, true},
      {"not valid text", [&] { program.command("VQ_ExportCleanup\xff\xfe"); }, false, kExitStartFailed, true},
      {"unreadable",
       [&] {
         program.command("VQ_ExportCleanup");
         chmod(file.c_str(), 0);
       },
       true, kExitStartFailed, true},
      {"read-only",
       [&] {
         program.command("VQ_ExportCleanup");
         chmod(file.c_str(), 0444);
       },
       true, kExitStartFailed, true},
      // The unprivileged runs above fail for the file, not for the user.
      {"unprivileged control", [&] { program.command("no job"); }, true, kExitStartFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const std::string before = fs::is_regular_file(file) ? readBytes(file) : std::string();
    const int exitCode = c.unprivileged
                             ? testing_support::runUnprivileged([&] { return runProgram(program.path()); })
                             : runProgram(program.path());
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(fs::exists(file), c.stays);
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(readBytes(file), before);
    }
    fs::remove_all(file);
  }
}

// Anyone who can write the program folder could leave a FIFO there: reading
// it must not wait for a writer.
TEST_F(StartupTest, FifoAsCommandFileFailsWithoutWaiting) {
  const fs::path file = program.commandFile();
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  EXPECT_EQ(exitWithoutHanging(startProgram(program.path())), kExitStartFailed);
  struct stat st {};
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The same for the form and the icon file, read after the command file is
// consumed: a FIFO as the form fails start-up as a missing form does, a FIFO
// as the icon file is no icon.
TEST_F(StartupTest, FifoAsFormOrIconFileDoesNotWait) {
  struct Case {
    const char* file;
    int exitCode;
    bool jobRuns;
  };
  const Case cases[] = {{"Quillmere.ui", kExitStartFailed, false}, {"FLogo.ui", kExitDone, true}};
  const fs::path stray = scratch.path() / "stray.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = program.path() / c.file;
    fs::rename(file, dir.path() / c.file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    writeBytes(stray, "VQ_ExportCleanup deletes this");
    program.command("VQ_ExportCleanup");
    EXPECT_EQ(exitWithoutHanging(startProgram(program.path())), c.exitCode);
    EXPECT_FALSE(fs::exists(program.commandFile()));
    EXPECT_NE(fs::exists(stray), c.jobRuns);
    fs::remove(file);
    fs::rename(dir.path() / c.file, file);
  }
}

TEST_F(StartupTest, StartFailuresAfterTheCommandFileIsConsumed) {
  struct Case {
    const char* what;
    std::string command;
    std::vector<std::string> env;
    bool removeForm;
  };
  const Case cases[] = {
      {"lower case", "vq_exportcleanup", {}, false},
      {"remark after the name", "VQ_ExportCleanup #tidy up\r\n", {}, false},
      {"two names", "VQ_ExportCleanup\r\nVQ_MayaExport\r\n", {}, false},
      {"empty", "", {}, false},
      {"marker impossible", "VQ_ExportCleanup", {markerImpossible()}, false},
      {"no window form", "VQ_ExportCleanup", {}, true},
  };
  const fs::path stray = scratch.path() / "stray.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(stray, "left by the test");
    program.command(c.command);
    if (c.removeForm) fs::rename(program.path() / "Quillmere.ui", dir.path() / "Quillmere.ui");
    EXPECT_EQ(runProgram(program.path(), c.env), kExitStartFailed);
    EXPECT_FALSE(fs::exists(program.commandFile()));
    EXPECT_TRUE(fs::exists(stray));  // no job ran
    if (c.removeForm) fs::rename(dir.path() / "Quillmere.ui", program.path() / "Quillmere.ui");
  }
}

TEST_F(StartupTest, DispatchesTheJobWithBlanksAroundItsName) {
  const char* commands[] = {
      "VQ_ExportCleanup",        "VQ_ExportCleanup\r\n",
      " \t VQ_ExportCleanup\t ", "\r\n\r\nVQ_ExportCleanup\r\n\r\n",
      "\n \tVQ_ExportCleanup\n",
  };
  const fs::path stray = scratch.path() / "stray.txt";
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    writeBytes(stray, "VQ_ExportCleanup deletes this");
    program.command(command);
    EXPECT_EQ(runProgram(program.path()), kExitDone);
    EXPECT_FALSE(fs::exists(program.commandFile()));
    EXPECT_FALSE(fs::exists(stray));
  }
}

TEST_F(StartupTest, FailedJobEndsWithItsOwnExitCode) {
  program.command("VQ_MayaExport");  // with no exported.ma to fix
  EXPECT_EQ(runProgram(program.path()), kExitJobFailed);
  EXPECT_FALSE(fs::exists(program.commandFile()));
}

// An instance whose job waits for the host keeps running; a second one
// started meanwhile attaches to its marker and does its own job.
TEST_F(StartupTest, SecondInstanceRunsWhileTheFirstWaitsForTheHost) {
  // The host executable is the text of the script path before "FStartup",
  // followed by "Fenwold.exe".
  const fs::path install = dir.path() / "Fenwold";
  ProgramFolder first(install / "FStartup" / "plugins" / "Quillmere");
  const fs::path started = install / "host-started";
  const fs::path release = install / "host-release";
  writeBytes(install / "Fenwold.exe",
             "#!/bin/sh\n"
             ": > '" +
                 started.string() +
                 "'\n"
                 "while [ ! -e '" +
                 release.string() + "' ]; do sleep 0.02; done\n");
  fs::permissions(install / "Fenwold.exe", fs::perms::owner_all);

  first.command("QuillmereCleanup");
  const pid_t firstPid = startProgram(first.path());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(started) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(started));

  fs::create_directories(scratch.path());  // QuillmereCleanup removed it, empty
  const fs::path stray = scratch.path() / "stray.txt";
  writeBytes(stray, "VQ_ExportCleanup deletes this");
  program.command("VQ_ExportCleanup");
  EXPECT_EQ(runProgram(program.path()), kExitDone);
  EXPECT_FALSE(fs::exists(stray));

  EXPECT_EQ(waitpid(firstPid, nullptr, WNOHANG), 0);  // still waiting for the host
  writeBytes(release, "");
  EXPECT_EQ(waitForExit(firstPid), kExitDone);
}

// Two users besides root who own nothing else here: the one who runs the
// program, and another local user who plants files and segments.
constexpr uid_t kUser = 61001;
constexpr uid_t kOtherUser = 61002;

// What `body` returns in a child that has become `uid`, without groups.
int runAs(uid_t uid, const std::function<int()>& body) {
  return testing_support::runInChild([&] {
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)
      return 97;
    return body();
  });
}

// Records the names of the entries made in `folder` while `run` runs, even
// those removed again; what `run` returns goes to `result`.
std::vector<std::string> namesMadeIn(const fs::path& folder, const std::function<int()>& run, int& result) {
  std::vector<std::string> names;
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
    result = -1;
    return names;
  }
  result = run();
  alignas(struct inotify_event) char buffer[16384];
  for (ssize_t n; (n = read(watch, buffer, sizeof(buffer))) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(at);
      if (event->len > 0) names.emplace_back(event->name);
      at += sizeof(struct inotify_event) + event->len;
    }
  }
  close(watch);
  return names;
}

// Another user's file or segment in the place of a user's marker must not
// keep that user's runs from starting; the program runs as the user through
// setpriv, since root may attach to any segment.
class MarkerOfAnotherUserTest : public StartupTest {
 protected:
  MarkerOfAnotherUserTest() {
    // The user's own scratch folder, so that the job can run.
    chown(scratch.path().c_str(), kUser, kUser);
  }

  // Runs the program as kUser with `runtime` as XDG_RUNTIME_DIR (none when
  // empty) and `tmp` as the temporary folder; its exit code.
  int runAsUser(const std::string& runtime, const fs::path& tmp) {
    writeBytes(stray, "VQ_ExportCleanup deletes this");
    program.command("VQ_ExportCleanup");
    const std::string id = std::to_string(kUser);
    return waitForExit(testing_support::startProgram(
        "/usr/bin/setpriv",
        {"--reuid=" + id, "--regid=" + id, "--clear-groups", (program.path() / "Quillmere").string()}, [&] {
          runtime.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
          setenv("TMPDIR", tmp.c_str(), 1);
        }));
  }

  // The run did its job.
  void expectJobRan() const {
    EXPECT_FALSE(fs::exists(program.commandFile()));
    EXPECT_FALSE(fs::exists(stray));
  }

  const fs::path stray = scratch.path() / "stray.txt";
};

// Without a runtime folder the names the marker takes in the shared
// temporary folder are known in advance; at any of them the other user
// leaves a dangling link, which the user cannot remove from a sticky folder.
TEST_F(MarkerOfAnotherUserTest, DanglingLinkAtANameInTheTemporaryFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempDir tmp;
  fs::permissions(tmp.path(), fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  int before = -1;
  const std::vector<std::string> names = namesMadeIn(
      tmp.path(), [&] { return runAsUser("", tmp.path()); }, before);
  ASSERT_EQ(before, kExitDone);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) fs::remove_all(tmp.path() / name);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path link = tmp.path() / name;
    ASSERT_EQ(runAs(kOtherUser, [&] { return symlink("/nonexistent/quillmere", link.c_str()); }), 0);
    EXPECT_EQ(runAsUser("", tmp.path()), kExitDone);
    expectJobRan();
    for (const std::string& made : names) fs::remove_all(tmp.path() / made);
  }
}

// With the user's own runtime folder, the segment's key still comes from
// the file system's number and the key file's inode: another user can take
// every key that file system can give, here the one of the key file a
// killed instance left.
TEST_F(MarkerOfAnotherUserTest, SegmentOfAnotherUserUnderTheKey) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  TempDir tmp;
  TempDir runtime;
  fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
  ASSERT_EQ(chown(runtime.path().c_str(), kUser, kUser), 0);
  ASSERT_EQ(runAsUser(runtime.path().string(), tmp.path()), kExitDone);  // before the other user acts
  const fs::path keyFile = runtime.path() / "Quillmere";
  writeBytes(keyFile, "");
  ASSERT_EQ(chown(keyFile.c_str(), kUser, kUser), 0);
  const key_t key = ftok(keyFile.c_str(), 'Q');
  ASSERT_NE(key, -1);
  ASSERT_EQ(runAs(kOtherUser, [&] { return shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600) >= 0 ? 0 : 1; }), 0);

  EXPECT_EQ(runAsUser(runtime.path().string(), tmp.path()), kExitDone);
  expectJobRan();
  shmctl(shmget(key, 0, 0), IPC_RMID, nullptr);
}

}  // namespace

}  // namespace quillmere
