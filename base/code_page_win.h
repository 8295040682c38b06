// Strict conversion between a Windows code page and UTF-16: nothing is
// replaced or approximated. Each product decides what to do with text that
// does not convert.
#ifndef BASE_CODE_PAGE_WIN_H_
#define BASE_CODE_PAGE_WIN_H_

#include <string>

namespace base {

// `bytes` read in code page `codePage` into `wide`; false when they are not
// valid text there (MB_ERR_INVALID_CHARS) or `size` is 0.
bool codePageToUtf16(unsigned codePage, const char* bytes, int size, std::wstring& wide);

// `wide` written in code page `codePage`, appended to `out`; false when a
// character has no exact counterpart there (no best fit, no default
// character) or `wide` is not valid UTF-16.
bool appendUtf16InCodePage(unsigned codePage, const std::wstring& wide, std::string& out);

}  // namespace base

#endif  // BASE_CODE_PAGE_WIN_H_
