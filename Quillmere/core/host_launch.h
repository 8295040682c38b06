#ifndef QUILLMERE_CORE_HOST_LAUNCH_H_
#define QUILLMERE_CORE_HOST_LAUNCH_H_

#include <filesystem>
#include <string>

namespace quillmere {

// Starts the host executable with the host script `scriptName` of the plug-in
// folder (the parent of the program folder) as its only argument, without a
// shell, and waits without a time-out until that process has ended; its exit
// status is not used. Throws JobError when the process cannot be started.
void launchHost(const std::string& scriptName);

// The same from a given program folder (the jobs pass their context's).
void launchHostFrom(const std::filesystem::path& programDir, const std::string& scriptName);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_HOST_LAUNCH_H_
