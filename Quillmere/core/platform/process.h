#ifndef QUILLMERE_CORE_PLATFORM_PROCESS_H_
#define QUILLMERE_CORE_PLATFORM_PROCESS_H_

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere {

// Starts `program` with the argument list `args` (the first element names the
// program to itself), without a shell, inheriting the current folder, the
// environment and the standard streams, and waits without a time-out until
// it has ended; its exit status is not used. Throws JobError when the
// process cannot be started.
void runAndWait(const std::filesystem::path& program,
                const std::vector<std::filesystem::path::string_type>& args);

// Sets up this process's signals for the jobs, once, first thing in main: a
// file size limit (SIGXFSZ) fails the write, so the job fails and tidies up,
// instead of killing the program. Nothing to do on Windows. runAndWait
// starts other programs with the default signal state all the same.
void setUpProcessSignals();

// The command line Windows hands a program for `args`: the elements joined by
// one blank, each written so that CommandLineToArgvW reads it back unchanged
// (quoted when it holds a blank or a tab or is empty). Pure, on every
// platform, so both lanes can test it.
std::wstring windowsCommandLine(const std::vector<std::wstring>& args);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_PROCESS_H_
