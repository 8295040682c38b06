#include "Harrowdene/platform/text_append.h"

#include <fstream>

namespace harrowdene {

bool AppendInTextMode(const char* pathText, const std::function<void(const TextWriter&)>& produce) {
  // Without ios::binary the runtime writes every LF as CR LF.
  std::ofstream out(pathText, std::ios::app);
  if (!out.is_open()) return false;
  produce([&](std::string_view text) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
  out.close();
  return !out.fail();
}

}  // namespace harrowdene
