#ifndef QUILLMERE_CORE_COMMAND_FILE_H_
#define QUILLMERE_CORE_COMMAND_FILE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Quillmere/core/job_table.h"

namespace quillmere {

// The command file Quillmere.txt in `programDir`.
std::filesystem::path commandFilePath(const std::filesystem::path& programDir);

// Reads the whole command file of `programDir` as text (as readText does)
// and deletes it. Nothing when nothing at all is under its path; anything
// else there that cannot be read as text, or a file that cannot be deleted,
// throws and stays as it was.
std::optional<std::string> consumeCommandFile(const std::filesystem::path& programDir);

// The job named by the command text, or nullptr. Spaces, tabs, CR and LF
// around the name are ignored; the name itself must match exactly, letter
// case included.
Job findJob(std::string_view commandText);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_COMMAND_FILE_H_
