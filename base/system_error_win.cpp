/*
 * Wraps a GetLastError value, cast to int, in the system category.
 */
#include "base/system_error.h"

namespace base {

std::error_code windowsError(unsigned long error) {
  return {static_cast<int>(error), std::system_category()};
}

}  // namespace base
