#include "path_text.h"

#include <string_view>

#include "base/utf8_validation.h"

std::optional<std::filesystem::path> WidePath(const char* pathText) {
  std::string_view text(pathText);
  if (!isValidUtf8(text)) return std::nullopt;
  return std::filesystem::path(text);
}
