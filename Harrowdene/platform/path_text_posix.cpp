/*
 * Validates the narrow text as UTF-8 and, only when it passes, builds the path from the unchanged
 * bytes.
 */
#include "Harrowdene/platform/path_text.h"

#include <string_view>

#include "base/utf8_validation.h"

namespace harrowdene {

std::optional<std::filesystem::path> WidePath(const char* pathText) {
  std::string_view text(pathText);
  if (!base::isValidUtf8(text)) return std::nullopt;
  return std::filesystem::path(text);
}

}  // namespace harrowdene
