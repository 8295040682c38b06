#ifndef QUILLMERE_CORE_HOST_LAUNCH_H_
#define QUILLMERE_CORE_HOST_LAUNCH_H_

#include <filesystem>
#include <string>

namespace quillmere {

// Starts the host executable with the host script `scriptName` of the plug-in
// folder (the parent of `programDir`, the program folder the jobs take from
// their context) as its only argument, without a shell, and waits without a
// time-out until that process has ended; its exit status is not used. Throws
// JobError when the process cannot be started.
void launchHostFrom(const std::filesystem::path& programDir, const std::string& scriptName);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_HOST_LAUNCH_H_
