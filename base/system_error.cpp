#include "base/system_error.h"

std::string errorMessage(const std::string& context, const std::error_code& error) {
  return context + ": " + error.message();
}
