/*
 * Converts between a code page and UTF-16 in two passes: a first call with no buffer measures the
 * result, and a second fills a buffer of exactly that size.
 */
#include "base/code_page_win.h"

#include <windows.h>

namespace base {

bool codePageToUtf16(unsigned codePage, const char* bytes, int size, std::wstring& wide) {
  // The measuring call returns 0 for invalid bytes or a `size` of 0, so `wide` is left untouched
  // on either.
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size,
                                   /*lpWideCharStr=*/nullptr, /*cchWideChar=*/0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), length) == length;
}

bool appendUtf16InCodePage(unsigned codePage, const std::wstring& wide, std::string& out) {
  // UTF-8 takes no best-fit flag and has no default character; the check
  // for unpaired surrogates stands in for both.
  DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  // With CP_UTF8, WideCharToMultiByte fails unless this pointer is null.
  BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
  int wideLength = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, /*lpMultiByteStr=*/nullptr,
                                   /*cbMultiByte=*/0, /*lpDefaultChar=*/nullptr, usedDefaultOut);
  // Checked already on the measuring pass, so a character with no counterpart fails before `out`
  // grows.
  if (length == 0 || usedDefault) return false;
  // The new text goes after whatever `out` already holds.
  size_t start = out.size();
  out.resize(start + static_cast<size_t>(length));
  int written = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, out.data() + start, length,
                                    /*lpDefaultChar=*/nullptr, usedDefaultOut);
  return written == length && !usedDefault;
}

}  // namespace base
