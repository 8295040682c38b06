#ifndef QUILLMERE_CORE_TEST_SUPPORT_LITERAL_REFERENCES_H_
#define QUILLMERE_CORE_TEST_SUPPORT_LITERAL_REFERENCES_H_

// Plain, slow readings of rules that the core implements with care for speed
// and memory, for the unit tests and the fuzz targets to compare against.
// They share no code with the core on purpose.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "job_error.h"

namespace quillmere {

namespace literal {

struct Decoded {
  char32_t codePoint;
  std::size_t length;
};

// The first character of `bytes` as strict UTF-8 (no overlong form, no
// surrogate, nothing above U+10FFFF); nothing when they do not begin with one.
inline std::optional<Decoded> decodeFirst(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length;
  char32_t codePoint;
  char32_t smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(bytes[i]);
    if ((trail & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (trail & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF) return std::nullopt;
  if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return std::nullopt;
  return Decoded{codePoint, length};
}

inline bool isValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    std::optional<Decoded> next = decodeFirst(bytes);
    if (!next) return false;
    bytes.remove_prefix(next->length);
  }
  return true;
}

// Unicode's White_Space characters and U+001C..U+001F, LF left out.
inline bool isGroupNameSeparator(char32_t c) {
  static constexpr char32_t kSeparators[] = {0x09,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                             0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001,
                                             0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
                                             0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t separator : kSeparators) {
    if (c == separator) return true;
  }
  return false;
}

// A file's bytes as the text reading gives them: every CR LF and every lone
// CR becomes one LF.
inline std::string foldLineEnds(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      text += bytes[i];
      continue;
    }
    text += '\n';
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return text;
}

// `text` cut after every LF, each piece keeping its LF; text after the last
// LF, if any, is the last piece.
inline std::vector<std::string> cutAfterLf(std::string_view text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    piece += c;
    if (c == '\n') {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

inline bool isGroupLine(std::string_view line) {
  if (line.size() < 2 || line[0] != 'g' || line.back() != '\n') return false;
  std::optional<Decoded> second = decodeFirst(line.substr(1));
  return second && isGroupNameSeparator(second->codePoint);
}

// The renaming read word for word: collect the group lines, then replace
// every occurrence of each one over the whole current text, in order. It is
// quadratic, which is why the core's one is not written like this.
inline std::string renameGroups(std::string text, const std::string& objectName) {
  std::vector<std::string> geometry;
  for (const std::string& line : cutAfterLf(text)) {
    if (isGroupLine(line)) geometry.push_back(line);
  }
  if (geometry.empty()) throw JobError("no group line");
  for (std::size_t i = 0; i < geometry.size(); ++i) {
    std::string replacement = "g " + objectName;
    if (geometry.size() > 1) replacement += "_" + std::to_string(i + 1);
    replacement += "\n";
    for (std::size_t at = 0; (at = text.find(geometry[i], at)) != std::string::npos;
         at += replacement.size()) {
      text.replace(at, geometry[i].size(), replacement);
    }
  }
  return text;
}

}  // namespace literal

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_LITERAL_REFERENCES_H_
