#include "Quillmere/core/job_context.h"

#include "Quillmere/core/platform/program_folder.h"

namespace quillmere {

namespace fs = std::filesystem;

fs::path scratchFolder() {
#ifdef _WIN32
  return fs::path("C:/temp/");
#else
  return fs::path(QUILLMERE_SCRATCH_DIR);
#endif
}

const fs::path& programFolder() {
  // A failed first call throws and leaves the next one to ask again.
  static const fs::path folder = findProgramFolder();
  return folder;
}

JobContext JobContext::fixed() { return JobContext{scratchFolder(), programFolder()}; }

fs::path inFolder(const fs::path& dir, const fs::path& name) {
  return fs::path(dir.native() + name.native());
}

fs::path inFolder(const fs::path& dir, std::string_view name) {
  return inFolder(dir, fs::u8path(name.begin(), name.end()));
}

}  // namespace quillmere
