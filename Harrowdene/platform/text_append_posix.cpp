#include "text_append.h"

#include <algorithm>
#include <fstream>
#include <string>

bool AppendInTextMode(const char* pathText, std::string_view text) {
  std::ofstream out(pathText, std::ios::app | std::ios::binary);
  if (!out.is_open()) return false;
  std::string onDisk;
  onDisk.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  for (char c : text) {
    if (c == '\n') onDisk += '\r';
    onDisk += c;
  }
  out.write(onDisk.data(), static_cast<std::streamsize>(onDisk.size()));
  out.close();
  return !out.fail();
}
