#ifndef QUILLMERE_CORE_JOB_CONTEXT_H_
#define QUILLMERE_CORE_JOB_CONTEXT_H_

#include <filesystem>
#include <string_view>

namespace quillmere {

// The two folders a job depends on. The job table runs every job on the fixed
// ones; tests hand in folders of their own.
struct JobContext {
  std::filesystem::path scratchDir;  // ends with "/", like "C:/temp/"
  std::filesystem::path programDir;  // folder of the running executable

  // The scratch folder constant and the real program folder.
  static JobContext fixed();
};

// The folder of the running executable, absolute: asked of the system on the
// first call and kept, so that start-up and the job see the same folder.
// Throws std::runtime_error when the system cannot tell.
const std::filesystem::path& programFolder();

// The scratch folder: "C:/temp/" on Windows, a build-time constant elsewhere.
std::filesystem::path scratchFolder();

// `dir` followed directly by `name`, nothing put between: the folders the
// jobs use already end in their separator.
std::filesystem::path inFolder(const std::filesystem::path& dir, const std::filesystem::path& name);
std::filesystem::path inFolder(const std::filesystem::path& dir, std::string_view name);
inline std::filesystem::path inFolder(const std::filesystem::path& dir, const char* name) {
  return inFolder(dir, std::string_view(name));
}

}  // namespace quillmere

#endif  // QUILLMERE_CORE_JOB_CONTEXT_H_
