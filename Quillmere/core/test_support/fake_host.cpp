// Stands in for the host executable in tests. Each start appends one line to
// "fake_host_record.txt" beside the program: on Windows its raw command line,
// elsewhere every argument in brackets. A file "fake_host_steer.txt" beside
// it may hold "<milliseconds> <exit code>": the host sleeps that long before
// it writes its line and then ends with that code, so a line on disk means
// the process has run to its end. On POSIX each start also appends to
// "fake_host_signals.txt" the signals it found ignored and those blocked.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "Quillmere/core/job_context.h"

#ifdef _WIN32
#include <windows.h>

namespace {
std::string commandLineAsUtf8() {
  const wchar_t* line = GetCommandLineW();
  int size = WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, line, /*cchWideChar=*/-1,
                                 /*lpMultiByteStr=*/nullptr, /*cbMultiByte=*/0,
                                 /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  std::string text(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_UTF8, /*dwFlags=*/0, line, /*cchWideChar=*/-1, text.data(), size,
                      /*lpDefaultChar=*/nullptr, /*lpUsedDefaultChar=*/nullptr);
  text.resize(text.size() - 1);  // the NUL
  return text;
}
}  // namespace
#else
#include <signal.h>

namespace {
// "ignored=[25] blocked=[]": the signal numbers this process started with
// ignored, and those it started with blocked.
std::string signalState() {
  std::string ignored;
  std::string blocked;
  sigset_t mask;
  sigprocmask(SIG_SETMASK, /*set=*/nullptr, &mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (sigaction(signal, /*act=*/nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      ignored += (ignored.empty() ? "" : " ") + std::to_string(signal);
    }
    if (sigismember(&mask, signal) == 1) blocked += (blocked.empty() ? "" : " ") + std::to_string(signal);
  }
  return "ignored=[" + ignored + "] blocked=[" + blocked + "]";
}
}  // namespace
#endif

int main(int argc, char** argv) {
  std::filesystem::path here = quillmere::programFolder();
#ifndef _WIN32
  // Before anything else can change it.
  const std::string signals = signalState();
#endif
  long milliseconds = 0;
  int exitCode = 0;
  std::ifstream steer(here / "fake_host_steer.txt");
  steer >> milliseconds >> exitCode;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));

  std::string record;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  record = commandLineAsUtf8();
#else
  for (int i = 0; i < argc; ++i) record += "[" + std::string(argv[i]) + "]";
  std::ofstream(here / "fake_host_signals.txt", std::ios::binary | std::ios::app) << signals << '\n';
#endif
  std::ofstream out(here / "fake_host_record.txt", std::ios::binary | std::ios::app);
  out << record << '\n';
  return out ? exitCode : 100;
}
