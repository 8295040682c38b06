// For end-to-end tests: the job driver run as its own process on the fixed
// scratch folder ("C:/temp/" on Windows), from a program folder inside a host
// install tree whose fake host records how it was started, on the job named
// in the command file beside it.
#ifndef QUILLMERE_CORE_TEST_SUPPORT_JOB_DRIVER_E2E_H_
#define QUILLMERE_CORE_TEST_SUPPORT_JOB_DRIVER_E2E_H_

#include <filesystem>
#include <string>
#include <string_view>

#include "Quillmere/core/exit_codes.h"
#include "Quillmere/core/job_context.h"
#include "Quillmere/core/test_support/fake_host_install.h"
#include "test_support/folder_set_aside.h"
#include "test_support/folder_tree.h"
#include "test_support/program_run.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace job_driver_e2e {

namespace fs = std::filesystem;

// The driver's exit codes, in the words of these tests.
constexpr int kDone = kExitDone;
constexpr int kNoSuchJob = kExitStartFailed;
constexpr int kJobFailed = kExitJobFailed;

using Tree = testing_support::FolderTree;

// The fixed scratch folder, handed to a test empty or absent.
class ScratchFolder {
 public:
  // The entry `relative` ("exported/a.ma") as the jobs name it.
  fs::path entry(const std::string& relative) const {
    return inFolder(scratchFolder(), std::string_view(relative));
  }

  // Creates the scratch folder and lays `tree` out inside it.
  void make(const Tree& tree) const { testing_support::makeTree(aside_.path(), tree); }

  bool exists() const { return fs::exists(aside_.path()); }

  // Everything under the scratch folder, as `make` takes it.
  Tree tree() const { return testing_support::readTree(aside_.path()); }

 private:
  // Without the trailing separator, so that it can be renamed.
  testing_support::FolderSetAside aside_{scratchFolder().parent_path()};
};

// A host install "<temp>/Fen wold Ω" with the fake host as Fenwold.exe and a
// copy of the job driver in the program folder
// "<install>/<startupFolder>/plug ins/Quillmere". The blanks call for quotes
// on the host's command line; the omega, which no Western ANSI code page
// holds, for wide calls all the way.
class Installation {
 public:
  explicit Installation(const std::string& startupFolder = "FStartup")
      : plugins_(install() / startupFolder / "plug ins") {
    fs::create_directories(programDir());
    fs::copy_file(builtDriver(), driver());
  }

  // The job driver built beside the tests.
  static fs::path builtDriver() { return programFolder() / QUILLMERE_JOB_DRIVER_NAME; }

  // Writes `job` into the command file beside the copied driver; the
  // driver, to be run.
  fs::path driverFor(const std::string& job) const {
    testing_support::writeBytes(programDir() / "Quillmere.txt", job);
    return driver();
  }

  // Runs the copied driver on `job`; its exit code.
  int run(const std::string& job) const { return testing_support::runProgram(driverFor(job)); }

  const fake_host::Install& host() const { return host_; }

  // The line the fake host records when started for `script`, spelled out:
  // the install path holds a blank, so on Windows both elements are quoted.
  std::string startFor(const std::string& script) const {
    fs::path program = install() / "Fenwold.exe";
    fs::path scriptPath = plugins_ / "scripts" / script;
#ifdef _WIN32
    return "\"" + program.make_preferred().u8string() + "\" \"" + scriptPath.make_preferred().u8string() +
           "\"";
#else
    return "[" + program.string() + "][" + scriptPath.string() + "]";
#endif
  }

 private:
  fs::path install() const { return temp_.path() / fs::u8path("Fen wold \xCE\xA9"); }
  fs::path programDir() const { return plugins_ / "Quillmere"; }
  fs::path driver() const { return programDir() / builtDriver().filename(); }

  testing_support::TempDir temp_;
  fake_host::Install host_{install()};
  fs::path plugins_;
};

}  // namespace job_driver_e2e

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_JOB_DRIVER_E2E_H_
