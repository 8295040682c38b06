#ifndef QUILLMERE_CORE_TEST_SUPPORT_JOB_OUTCOME_H_
#define QUILLMERE_CORE_TEST_SUPPORT_JOB_OUTCOME_H_

#include <functional>

#include "Quillmere/core/job_error.h"

namespace quillmere {

namespace job_outcome {

// 0 when `job` raised JobError, 1 when it returned, 2 when it raised
// anything else: a value to compare with 0, also as a child's exit code.
inline int failureCode(const std::function<void()>& job) {
  try {
    job();
    return 1;
  } catch (const JobError&) {
    return 0;
  } catch (...) {
    return 2;
  }
}

}  // namespace job_outcome

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_JOB_OUTCOME_H_
