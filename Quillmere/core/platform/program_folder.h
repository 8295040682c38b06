#ifndef QUILLMERE_CORE_PLATFORM_PROGRAM_FOLDER_H_
#define QUILLMERE_CORE_PLATFORM_PROGRAM_FOLDER_H_

#include <filesystem>

namespace quillmere {

// The folder of the running executable, absolute, whatever the working
// directory is, asked of the system on every call (programFolder() in
// job_context.h keeps it). Throws std::runtime_error when the system cannot
// tell.
std::filesystem::path findProgramFolder();

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_PROGRAM_FOLDER_H_
