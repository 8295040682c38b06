#include "text_append.h"

#include <fstream>

bool AppendInTextMode(const char* pathText, std::string_view text) {
  // Without ios::binary the runtime writes every LF as CR LF.
  std::ofstream out(pathText, std::ios::app);
  if (!out.is_open()) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return !out.fail();
}
