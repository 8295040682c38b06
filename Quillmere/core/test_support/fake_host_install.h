// For tests of jobs that start the host: lays the fake host (test_support/
// fake_host.cpp, built beside the core tests) out as the host executable of a
// temporary install tree and reads back what it recorded.
#ifndef QUILLMERE_CORE_TEST_SUPPORT_FAKE_HOST_INSTALL_H_
#define QUILLMERE_CORE_TEST_SUPPORT_FAKE_HOST_INSTALL_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Quillmere/core/job_context.h"

namespace quillmere {

namespace fake_host {

inline std::filesystem::path builtProgram() {
#ifdef _WIN32
  return programFolder() / "fake_host.exe";
#else
  return programFolder() / "fake_host";
#endif
}

// The line that a start of `program` with `script` leaves, written out by
// hand. Host paths hold no quote and end in no backslash, so on Windows an
// element is only ever enclosed in quotes, when it holds a blank or a tab.
inline std::string expectedStart(std::filesystem::path program, std::filesystem::path script) {
#ifdef _WIN32
  auto element = [](std::filesystem::path path) {
    std::string text = path.make_preferred().u8string();
    return text.find_first_of(" \t") == std::string::npos ? text : "\"" + text + "\"";
  };
  return element(program) + " " + element(script);
#else
  return "[" + program.string() + "][" + script.string() + "]";
#endif
}

// A host install: `hostDir` holds the fake host under `exeName`; what it
// records goes into `hostDir`.
class Install {
 public:
  explicit Install(const std::filesystem::path& hostDir, const std::string& exeName = "Fenwold.exe")
      : hostDir_(hostDir) {
    std::filesystem::create_directories(hostDir);
    std::filesystem::copy_file(builtProgram(), hostDir / exeName,
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Each start sleeps `milliseconds`, then records itself and ends with `exitCode`.
  void steer(long milliseconds, int exitCode) const {
    std::ofstream(hostDir_ / "fake_host_steer.txt") << milliseconds << ' ' << exitCode << '\n';
  }

  // One line per finished start: on Windows the raw command line, elsewhere
  // every argument in brackets ("[program][script]").
  std::vector<std::string> starts() const { return lines("fake_host_record.txt"); }

  // POSIX: one line per start, the signals the host started with ignored
  // and blocked ("ignored=[] blocked=[]" for the default state).
  std::vector<std::string> signalStates() const { return lines("fake_host_signals.txt"); }

 private:
  std::vector<std::string> lines(const char* file) const {
    std::vector<std::string> read;
    std::ifstream in(hostDir_ / file, std::ios::binary);
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
  }

  std::filesystem::path hostDir_;
};

}  // namespace fake_host

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_FAKE_HOST_INSTALL_H_
