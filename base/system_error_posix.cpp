/*
 * Wraps an errno value as an error code in the generic category.
 */
#include "base/system_error.h"

namespace base {

std::error_code posixError(int errorNumber) { return {errorNumber, std::generic_category()}; }

}  // namespace base
