// Failed system calls as std::error_code, and the one form in which both
// products put such a failure into words.
#ifndef BASE_SYSTEM_ERROR_H_
#define BASE_SYSTEM_ERROR_H_

#include <string>
#include <system_error>

namespace base {

#ifdef _WIN32
// A GetLastError() value, in the system category.
std::error_code windowsError(unsigned long error);
#else
// An errno value, in the generic category.
std::error_code posixError(int errorNumber);
#endif

// "<context>: <the system's description of error>".
std::string errorMessage(const std::string& context, const std::error_code& error);

}  // namespace base

#endif  // BASE_SYSTEM_ERROR_H_
