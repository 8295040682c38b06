/*
 * Checks that bytes are strict UTF-8 in one pass, skipping ASCII a word at a time and checking
 * each multibyte sequence from its lead byte.
 */
#include "base/utf8_validation.h"

#include <cstdint>
#include <cstring>

namespace base {

bool isValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    // Scenes are mostly ASCII: skip it 32, then 8 bytes at a time.
    while (end - p >= 32) {
      std::uint64_t words[4];
      std::memcpy(words, p, sizeof words);
      // Any byte with its high bit set in the 32 bytes stops the skip, and the byte loop below
      // then finds which one; memcpy reads the words at any alignment.
      if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) break;
      p += 32;
    }
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (word & 0x8080808080808080ULL) break;
      p += 8;
    }
    if (p == end) break;
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int trail;
    // The lead byte sets the trail count and narrows the first trail byte: E0 needs A0 and up (no
    // overlong form), ED stops at 9F (no surrogates), F4 stops at 8F (nothing above U+10FFFF); C0,
    // C1 and F5 and up fall to the else branch.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
    if (c >= 0xC2 && c <= 0xDF) {
      trail = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      trail = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      trail = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // True when fewer than `trail` bytes follow the lead: for "\xe2\x82", end - p is 2 and trail
    // is 2, so the cut-off sequence fails.
    if (end - p <= trail) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= trail; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += trail + 1;
  }
  return true;
}

}  // namespace base
