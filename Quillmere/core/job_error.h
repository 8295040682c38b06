#ifndef QUILLMERE_CORE_JOB_ERROR_H_
#define QUILLMERE_CORE_JOB_ERROR_H_

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace quillmere {

// The error by which a job fails. Nothing shows or logs its text; it only
// ends the job where it was raised.
class JobError : public std::runtime_error {
 public:
  explicit JobError(const std::string& what) : std::runtime_error(what) {}
};

// Throws the JobError of a failed system call: "<what> <path>: <the system's
// description of error>".
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path,
                       const std::error_code& error);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_JOB_ERROR_H_
