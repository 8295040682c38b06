/*
 * Formats a failure as its context, a colon and the error's message.
 */
#include "base/system_error.h"

namespace base {

std::string errorMessage(const std::string& context, const std::error_code& error) {
  return context + ": " + error.message();
}

}  // namespace base
