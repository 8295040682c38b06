/*
 * Builds the JobError of a failed system call from the call, its path and the error code.
 */
#include "Quillmere/core/job_error.h"

#include "base/system_error.h"

namespace quillmere {

void fail(const std::string& what, const std::filesystem::path& path, const std::error_code& error) {
  throw JobError(base::errorMessage(what + " " + path.u8string(), error));
}

}  // namespace quillmere
