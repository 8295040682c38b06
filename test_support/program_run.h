// Starting a built program from a test and waiting for its end.
#ifndef QUILLMERE_TEST_SUPPORT_PROGRAM_RUN_H_
#define QUILLMERE_TEST_SUPPORT_PROGRAM_RUN_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace testing_support {

// Starts `program` with `arguments` (UTF-8), without a shell, and waits for
// its end: its exit code; -1 when it could not be started; on POSIX 128
// plus the number of the signal that ended it. On Windows an argument may
// hold blanks but no quote, and may not end in a backslash.
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

#ifndef _WIN32
// Starts `program` with `arguments` in a forked child that first calls
// `prepare` (to set limits or the environment); the child's pid, or -1.
pid_t startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                   const std::function<void()>& prepare = {});

// Waits for the child `pid` to end: what runProgram returns.
int waitForExit(pid_t pid);
#endif

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_PROGRAM_RUN_H_
