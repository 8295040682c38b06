#include "test_support/program_run.h"

#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

#ifdef _WIN32
namespace {

// Each element in quotes: CommandLineToArgvW reads that back unchanged as
// long as it holds no quote and does not end in a backslash.
std::wstring commandLine(const fs::path& program, const std::vector<std::string>& arguments) {
  std::wstring line;
  auto append = [&line](const std::wstring& element) {
    if (element.find(L'"') != std::wstring::npos || (!element.empty() && element.back() == L'\\')) {
      throw std::invalid_argument("no quoting for this command-line element");
    }
    if (!line.empty()) line += L' ';
    line += L'"' + element + L'"';
  };
  append(program.native());
  for (const std::string& argument : arguments) append(fs::u8path(argument).native());
  return line;
}

}  // namespace

int runProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  std::wstring line = commandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // Under wine with many tests at once a start now and then fails for no
  // reason of ours; this only starts the program under test, so try again.
  int attempt = 0;
  while (!CreateProcessW(program.c_str(), line.data(), /*lpProcessAttributes=*/nullptr,
                         /*lpThreadAttributes=*/nullptr, /*bInheritHandles=*/FALSE,
                         /*dwCreationFlags=*/0, /*lpEnvironment=*/nullptr,
                         /*lpCurrentDirectory=*/nullptr, &startup, &started)) {
    if (++attempt == 3) return -1;
    Sleep(/*dwMilliseconds=*/200);
  }
  CloseHandle(started.hThread);
  DWORD exitCode = 0;
  const bool ended = WaitForSingleObject(started.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(started.hProcess, &exitCode);
  CloseHandle(started.hProcess);
  return ended ? static_cast<int>(exitCode) : -1;
}
#else
pid_t startProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   const std::function<void()>& prepare) {
  std::vector<std::string> elements{program.string()};
  elements.insert(elements.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& element : elements) argv.push_back(element.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (prepare) prepare();
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int waitForExit(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int runProgram(const fs::path& program, const std::vector<std::string>& arguments) {
  return waitForExit(startProgram(program, arguments));
}
#endif

}  // namespace testing_support
