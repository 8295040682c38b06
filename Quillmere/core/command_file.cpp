#include "Quillmere/core/command_file.h"

#include <system_error>

#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/text_file.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Anything at all under the path counts, a folder or a dangling link too; a
// path the system cannot even look at counts as well, so that the reading
// fails on it instead of the program ending as if there were no command.
bool somethingExists(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return status.type() != fs::file_type::not_found;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

fs::path commandFilePath(const fs::path& programDir) { return programDir / "Quillmere.txt"; }

std::optional<std::string> consumeCommandFile(const fs::path& programDir) {
  const fs::path file = commandFilePath(programDir);
  if (!somethingExists(file)) return std::nullopt;
  std::string commandText = readText(file);
  deleteFile(file);
  return commandText;
}

Job findJob(std::string_view commandText) {
  while (!commandText.empty() && isBlank(commandText.front())) commandText.remove_prefix(1);
  while (!commandText.empty() && isBlank(commandText.back())) commandText.remove_suffix(1);
  for (const JobEntry& entry : kJobTable) {
    if (commandText == entry.name) return entry.job;
  }
  return nullptr;
}

}  // namespace quillmere
