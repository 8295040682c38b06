// What a text-mode write puts on the disk, for tests and fuzz targets to
// compare files against. Header-only: the fuzz targets link no test library.
#ifndef QUILLMERE_TEST_SUPPORT_TEXT_MODE_H_
#define QUILLMERE_TEST_SUPPORT_TEXT_MODE_H_

#include <string>
#include <string_view>

namespace testing_support {

// `text` with a CR put before every LF, as Windows' text mode writes it.
inline std::string withCrLf(std::string_view text) {
  std::string onDisk;
  for (char c : text) {
    if (c == '\n') onDisk += '\r';
    onDisk += c;
  }
  return onDisk;
}

}  // namespace testing_support

#endif  // QUILLMERE_TEST_SUPPORT_TEXT_MODE_H_
