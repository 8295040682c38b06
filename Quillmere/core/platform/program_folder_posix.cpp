/*
 * Reads the /proc/self/exe link, the running file's absolute path, and returns its parent; a
 * failed read throws std::runtime_error.
 */
#include "Quillmere/core/platform/program_folder.h"

#include <stdexcept>
#include <system_error>

namespace quillmere {

std::filesystem::path findProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::runtime_error("cannot find the running executable: " + ec.message());
  return exe.parent_path();
}

}  // namespace quillmere
