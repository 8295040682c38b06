#include "Quillmere/core/platform/process.h"

#include <windows.h>

#include "Quillmere/core/job_error.h"
#include "base/scoped_handle_win.h"
#include "base/system_error.h"

namespace quillmere {

void setUpProcessSignals() {}

void runAndWait(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring commandLine = windowsCommandLine(args);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  // The program is named outright, so no search path or guessed extension
  // decides what runs.
  if (!CreateProcessW(program.c_str(), commandLine.data(), /*lpProcessAttributes=*/nullptr,
                      /*lpThreadAttributes=*/nullptr, /*bInheritHandles=*/FALSE,
                      /*dwCreationFlags=*/0, /*lpEnvironment=*/nullptr,
                      /*lpCurrentDirectory=*/nullptr, &startup, &started)) {
    fail("cannot start", program, base::windowsError(GetLastError()));
  }
  base::ScopedHandle process(started.hProcess);
  base::ScopedHandle thread(started.hThread);
  if (WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) {
    fail("cannot wait for", program, base::windowsError(GetLastError()));
  }
}

}  // namespace quillmere
