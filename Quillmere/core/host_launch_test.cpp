#include "Quillmere/core/host_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/process.h"
#include "Quillmere/core/test_support/fake_host_install.h"
#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <signal.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;
using fake_host::expectedStart;
using testing_support::TempDir;

namespace {

const char kScript[] = "QuillmereCleanup.fsc";

// "<folder>\scripts\QuillmereCleanup.fsc" in the platform's separators.
fs::path scriptIn(const fs::path& pluginDir) {
  return fs::path(pluginDir).make_preferred() / "scripts" / kScript;
}

}  // namespace

TEST(WindowsCommandLine, QuotesByTheStandardRules) {
  struct Case {
    std::vector<std::wstring> args;
    std::wstring line;
  } cases[] = {
      {{L"C:\\Fenwold\\Fenwold.exe", L"C:\\Fenwold\\FStartup\\scripts\\a.fsc"},
       L"C:\\Fenwold\\Fenwold.exe C:\\Fenwold\\FStartup\\scripts\\a.fsc"},
      {{L"C:\\Program Files\\Fenwold.exe", L"C:\\Program Files\\FStartup\\s.fsc"},
       L"\"C:\\Program Files\\Fenwold.exe\" \"C:\\Program Files\\FStartup\\s.fsc\""},
      {{L"p", L"tab\there"}, L"p \"tab\there\""},
      {{L"p", L""}, L"p \"\""},
      {{L"p", L"a\"b"}, L"p a\\\"b"},
      {{L"p", L"a b\"c"}, L"p \"a b\\\"c\""},
      {{L"p", L"a\\\\\"b"}, L"p a\\\\\\\\\\\"b"},
      {{L"p", L"a b\\\\"}, L"p \"a b\\\\\\\\\""},
      {{L"p", L"a\\b c\\"}, L"p \"a\\b c\\\\\""},
      {{L"p", L"a\\b\\"}, L"p a\\b\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowsCommandLine(c.args), c.line);
  }
}

#ifdef _WIN32
TEST(WindowsCommandLine, ReadsBackUnchanged) {
  std::vector<std::wstring> args = {
      L"C:\\a b\\Fenwold.exe", L"",        L"x",    L"a\"b",         L"a b\\",
      L"\\\\server\\share",    L"tab\tin", L"\"\"", L"a\\\\\"b c\\", L"end\\\\"};
  int count = 0;
  wchar_t** parsed = CommandLineToArgvW(windowsCommandLine(args).c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(count, static_cast<int>(args.size()));
  for (int i = 0; i < count; ++i) EXPECT_TRUE(args[i] == parsed[i]) << i;
  LocalFree(parsed);
}
#endif

class HostLaunch : public ::testing::Test {
 protected:
  TempDir temp_;
};

TEST_F(HostLaunch, StartsTheHostOfTheInstallWithTheScriptPath) {
  // The plug-in folder is the program folder's parent, however it is written.
  struct Case {
    std::string install;
    std::string programDir;
    std::string plugins;
  } cases[] = {
      {"Fen wold", "FStartup/plug ins/Quillmere", "FStartup/plug ins"},
      {"Fenwold", "FStartup/plugins/Quillmere", "FStartup/plugins"},
      {"Fen wold", "FStartup/plug ins/Quillmere/", "FStartup/plug ins"},
      {"Fenwold", "FStartup/plugins/other/../Quillmere", "FStartup/plugins"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.install + " " + c.programDir);
    fs::path install = temp_.path() / std::to_string(run++) / c.install;
    fake_host::Install host(install);
    launchHostFrom(install / c.programDir, kScript);
    EXPECT_EQ(host.starts(), std::vector<std::string>{
                                 expectedStart(install / "Fenwold.exe", scriptIn(install / c.plugins))});
  }
}

TEST_F(HostLaunch, CutsTheScriptPathAtTheFirstFStartup) {
  // Twice: the first one counts.
  fs::path outer = temp_.path() / "outer";
  fake_host::Install host(outer);
  fs::path plugins = outer / "FStartup" / "inner" / "FStartup" / "plugins";
  launchHostFrom(plugins / "Quillmere", kScript);
  EXPECT_EQ(host.starts(), std::vector<std::string>{expectedStart(outer / "Fenwold.exe", scriptIn(plugins))});

  // Inside a longer folder name: cut there all the same.
  fs::path longer = temp_.path() / "longer";
  fake_host::Install midName(longer, "MyFenwold.exe");
  fs::path plugins2 = longer / "MyFStartupX" / "plugins";
  launchHostFrom(plugins2 / "Quillmere", kScript);
  EXPECT_EQ(midName.starts(),
            std::vector<std::string>{expectedStart(longer / "MyFenwold.exe", scriptIn(plugins2))});
}

TEST_F(HostLaunch, FailsWithoutFStartupInThisLetterCase) {
  fs::path install = temp_.path() / "inst";
  fake_host::Install host(install);
  EXPECT_THROW(launchHostFrom(install / "fstartup" / "plugins" / "Quillmere", kScript), JobError);
  EXPECT_THROW(launchHostFrom(install / "plugins" / "Quillmere", kScript), JobError);
  // At a drive's root the plug-in folder is that root, with no "FStartup".
  EXPECT_THROW(launchHostFrom(install.root_path(), kScript), JobError);
  EXPECT_TRUE(host.starts().empty());
}

// Without "FStartup" the cut would name "<script>Fenwold.exe" beside the
// script: whatever lies there is not the host and is not started.
TEST_F(HostLaunch, StartsNothingBesideTheScriptWithoutFStartup) {
  fs::path plugins = temp_.path() / "inst" / "plugins";
  fake_host::Install planted(plugins / "scripts", std::string(kScript) + "Fenwold.exe");
  EXPECT_THROW(launchHostFrom(plugins / "Quillmere", kScript), JobError);
  EXPECT_TRUE(planted.starts().empty());
}

TEST_F(HostLaunch, ReturnsOnlyAfterTheHostHasEndedWhateverItsExitCode) {
  fs::path install = temp_.path() / "inst";
  fake_host::Install host(install);
  // The fake host records itself only after its sleep: a record right after
  // the return shows the launch waited for the end.
  host.steer(1500, 7);
  launchHostFrom(install / "FStartup" / "plugins" / "Quillmere", kScript);
  EXPECT_EQ(host.starts().size(), 1u);
}

#ifndef _WIN32
// The program ignores SIGXFSZ for itself, and a thread of it may block
// signals: the host must not inherit either, but start as from a shell.
TEST_F(HostLaunch, HostStartsWithTheDefaultSignalState) {
  fs::path install = temp_.path() / "inst";
  fake_host::Install host(install);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction oldAction {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &oldAction), 0);
  sigset_t blocked;
  sigset_t oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &oldMask), 0);

  launchHostFrom(install / "FStartup" / "plugins" / "Quillmere", kScript);
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGXFSZ, &oldAction, nullptr);
  EXPECT_EQ(host.signalStates(), std::vector<std::string>{"ignored=[] blocked=[]"});
}
#endif

}  // namespace quillmere
