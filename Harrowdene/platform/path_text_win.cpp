#include "path_text.h"

#include <windows.h>

#include <cstring>
#include <string>

std::optional<std::filesystem::path> WidePathInCodePage(const char* pathText, unsigned codePage) {
  const int length = static_cast<int>(std::strlen(pathText));
  if (length == 0) return std::filesystem::path();
  const int wideLength = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pathText, length,
                                             /*lpWideCharStr=*/nullptr, /*cchWideChar=*/0);
  if (wideLength <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, pathText, length, wide.data(),
                          wideLength) != wideLength) {
    return std::nullopt;
  }
  return std::filesystem::path(wide);
}

// The standard library's own narrow conversion does not follow the file
// functions' code page, so queries could name another file than CreateFileA.
std::optional<std::filesystem::path> WidePath(const char* pathText) {
  return WidePathInCodePage(pathText, AreFileApisANSI() ? CP_ACP : CP_OEMCP);
}
