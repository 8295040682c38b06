#include "base/system_error.h"

std::error_code windowsError(unsigned long error) {
  return {static_cast<int>(error), std::system_category()};
}
