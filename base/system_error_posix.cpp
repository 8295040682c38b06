#include "base/system_error.h"

std::error_code posixError(int errorNumber) { return {errorNumber, std::generic_category()}; }
