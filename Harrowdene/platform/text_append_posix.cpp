/*
 * Gives POSIX the Windows text-mode append by opening in binary append mode. Each chunk is
 * rewritten with every LF expanded to CR LF and then goes out in one write.
 */
#include "Harrowdene/platform/text_append.h"

#include <cstring>
#include <fstream>
#include <string>

namespace harrowdene {

bool AppendInTextMode(const char* pathText, const std::function<void(const TextWriter&)>& produce) {
  std::ofstream out(pathText, std::ios::app | std::ios::binary);
  if (!out.is_open()) return false;
  std::string onDisk;  // one chunk in its CR LF form
  produce([&](std::string_view text) {
    onDisk.clear();
    while (!text.empty()) {
      const void* lf = std::memchr(text.data(), '\n', text.size());
      const std::size_t line =
          lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
      onDisk.append(text.data(), line);
      if (!lf) break;
      onDisk += "\r\n";
      text.remove_prefix(line + 1);
    }
    out.write(onDisk.data(), static_cast<std::streamsize>(onDisk.size()));
  });
  out.close();
  // Stream failure state persists, so this one check catches a failed write as well as a failed
  // close.
  return !out.fail();
}

}  // namespace harrowdene
