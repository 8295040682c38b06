// The one check of UTF-8 text that both products make, each with its own
// answer to text that fails it.
#ifndef BASE_UTF8_VALIDATION_H_
#define BASE_UTF8_VALIDATION_H_

#include <string_view>

namespace base {

// True when `text` is strict UTF-8 (RFC 3629): no overlong forms, no
// surrogates, nothing above U+10FFFF, no sequence cut off at the end.
bool isValidUtf8(std::string_view text);

}  // namespace base

#endif  // BASE_UTF8_VALIDATION_H_
