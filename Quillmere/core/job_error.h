#ifndef QUILLMERE_CORE_JOB_ERROR_H_
#define QUILLMERE_CORE_JOB_ERROR_H_

#include <stdexcept>
#include <string>

// The error by which a job fails. Nothing shows or logs its text; it only
// ends the job where it was raised.
class JobError : public std::runtime_error {
 public:
  explicit JobError(const std::string& what) : std::runtime_error(what) {}
};

#endif  // QUILLMERE_CORE_JOB_ERROR_H_
