// For end-to-end tests: the job driver run as its own process on the fixed
// scratch folder ("C:/temp/" on Windows), from a program folder inside a host
// install tree whose fake host records how it was started.
#ifndef QUILLMERE_CORE_TESTDATA_JOB_DRIVER_E2E_H_
#define QUILLMERE_CORE_TESTDATA_JOB_DRIVER_E2E_H_

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "job_context.h"
#include "platform/program_folder.h"
#include "test_support.h"
#include "testdata/fake_host_install.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/process.h"
#include "base/scoped_handle_win.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace job_driver_e2e {

namespace fs = std::filesystem;

// The driver's exit codes.
constexpr int kDone = 0;
constexpr int kNoSuchJob = 1;
constexpr int kJobFailed = 2;

// Runs `program` with the one argument `argument` and waits for its end:
// its exit code, or -1 when it could not be started.
inline int runProgram(const fs::path& program, const std::string& argument) {
#ifdef _WIN32
  std::wstring commandLine =
      windowsCommandLine({program.native(), fs::u8path(argument).native()});
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // Under wine with many tests at once a start now and then fails for no
  // reason of ours; this only starts the program under test, so try again.
  int attempt = 0;
  while (!CreateProcessW(program.c_str(), commandLine.data(), /*lpProcessAttributes=*/nullptr,
                         /*lpThreadAttributes=*/nullptr, /*bInheritHandles=*/FALSE,
                         /*dwCreationFlags=*/0, /*lpEnvironment=*/nullptr,
                         /*lpCurrentDirectory=*/nullptr, &startup, &started)) {
    if (++attempt == 3) return -1;
    Sleep(/*dwMilliseconds=*/200);
  }
  ScopedHandle process(started.hProcess);
  ScopedHandle thread(started.hThread);
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &exitCode)) {
    return -1;
  }
  return static_cast<int>(exitCode);
#else
  const std::string path = program.string();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(path.c_str(), path.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

// Makes every file under `root` writable again (on Windows: clears the
// read-only attribute), so that it can be removed.
inline void makeWritable(const fs::path& root) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  }
}

// A folder tree as the tests lay it out and read it back: entry path relative
// to the folder (generic separators) -> bytes; a folder is written with a
// trailing "/" and maps to "".
using Tree = std::map<std::string, std::string>;

// The fixed scratch folder, handed to a test empty or absent: what was there
// waits beside it and comes back afterwards (and an absent one stays absent).
class ScratchFolder {
 public:
  ScratchFolder() {
    if (fs::exists(aside_)) throw std::runtime_error("leftover " + aside_.u8string());
    if (fs::exists(folder_)) fs::rename(folder_, aside_);
    hadFolder_ = fs::exists(aside_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    makeWritable(folder_);
    fs::remove_all(folder_, ec);
    if (hadFolder_) fs::rename(aside_, folder_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The entry `relative` ("exported/a.ma") as the jobs name it.
  fs::path entry(const std::string& relative) const {
    return inFolder(scratchFolder(), std::string_view(relative));
  }

  // Creates the scratch folder and lays `tree` out inside it.
  void make(const Tree& tree) const {
    fs::create_directories(folder_);
    for (const auto& [name, bytes] : tree) {
      fs::path path = entry(name);
      if (name.back() == '/') {
        fs::create_directories(path);
      } else {
        fs::create_directories(path.parent_path());
        testing_support::writeBytes(path, bytes);
      }
    }
  }

  bool exists() const { return fs::exists(folder_); }

  // Everything under the scratch folder, as `make` takes it.
  Tree tree() const {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(folder_)) {
      std::string name = item.path().lexically_relative(folder_).generic_u8string();
      if (item.is_directory()) {
        tree[name + "/"] = "";
      } else {
        tree[name] = testing_support::readBytes(item.path());
      }
    }
    return tree;
  }

 private:
  // Without the trailing separator, so that it can be renamed.
  fs::path folder_ = scratchFolder().parent_path();
  fs::path aside_ = fs::path(folder_.native() + fs::path("-e2e-aside").native());
  bool hadFolder_ = false;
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
    fs::copy_file(builtDriver(), programDir() / builtDriver().filename());
  }

  // The job driver built beside the tests.
  static fs::path builtDriver() { return programFolder() / QUILLMERE_JOB_DRIVER_NAME; }

  // Runs the copied driver on `job`; its exit code.
  int run(const std::string& job) const {
    return runProgram(programDir() / builtDriver().filename(), job);
  }

  const fake_host::Install& host() const { return host_; }

  // The line the fake host records when started for `script`, spelled out:
  // the install path holds a blank, so on Windows both elements are quoted.
  std::string startFor(const std::string& script) const {
    fs::path program = install() / "Fenwold.exe";
    fs::path scriptPath = plugins_ / "scripts" / script;
#ifdef _WIN32
    return "\"" + program.make_preferred().u8string() + "\" \"" +
           scriptPath.make_preferred().u8string() + "\"";
#else
    return "[" + program.string() + "][" + scriptPath.string() + "]";
#endif
  }

 private:
  fs::path install() const { return temp_.path() / fs::u8path("Fen wold \xCE\xA9"); }
  fs::path programDir() const { return plugins_ / "Quillmere"; }

  testing_support::TempDir temp_;
  fake_host::Install host_{install()};
  fs::path plugins_;
};

}  // namespace job_driver_e2e

#endif  // QUILLMERE_CORE_TESTDATA_JOB_DRIVER_E2E_H_
