#include "Harrowdene/platform/path_text.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "base/code_page_win.h"

namespace harrowdene {

std::optional<std::filesystem::path> WidePathInCodePage(const char* pathText, unsigned codePage) {
  const int length = static_cast<int>(std::strlen(pathText));
  if (length == 0) return std::filesystem::path();
  std::wstring wide;
  if (!base::codePageToUtf16(codePage, pathText, length, wide)) return std::nullopt;
  return std::filesystem::path(wide);
}

// The standard library's own narrow conversion does not follow the file
// functions' code page, so queries could name another file than CreateFileA.
std::optional<std::filesystem::path> WidePath(const char* pathText) {
  return WidePathInCodePage(pathText, AreFileApisANSI() ? CP_ACP : CP_OEMCP);
}

}  // namespace harrowdene
