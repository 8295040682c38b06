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

#include "Quillmere/core/job_error.h"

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

// The OBJ object name read word for word: the text after the first line's
// first "#", each run of characters other than A-Z, a-z and 0-9 found as
// such and replaced by one "_".
inline std::string cleanObjectName(const std::string& firstLine) {
  static const std::string kKept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t hash = firstLine.find('#');
  if (hash == std::string::npos) return "";
  std::string name;
  for (std::size_t at = hash + 1; at < firstLine.size();) {
    const std::size_t run = firstLine.find_first_not_of(kKept, at);
    name += firstLine.substr(at, run - at);
    if (run == std::string::npos) break;
    name += "_";
    at = firstLine.find_first_of(kKept, run);
  }
  return name;
}

// Every line that reads exactly `mtllibLine`, then every line that reads
// exactly "usemtl defaultMat", removed with its LF.
inline std::string removeMaterialLines(const std::string& text, const std::string& mtllibLine) {
  std::string kept;
  for (const std::string& line : cutAfterLf(text)) {
    if (line != mtllibLine + "\n") kept += line;
  }
  std::string result;
  for (const std::string& line : cutAfterLf(kept)) {
    if (line != "usemtl defaultMat\n") result += line;
  }
  return result;
}

// The text of VQ_ObjExport: the first line names the object and goes, the
// rest is renamed and loses its material lines.
inline std::string objExportText(const std::string& fileText) {
  const std::size_t lf = fileText.find('\n');
  const std::string firstLine = fileText.substr(0, lf);
  const std::string rest = lf == std::string::npos ? "" : fileText.substr(lf + 1);
  return removeMaterialLines(renameGroups(rest, cleanObjectName(firstLine)), "mtllib exported.mtl");
}

// The text of VQ_ObjMultiExport for the file of `objectName`.
inline std::string objMultiExportText(const std::string& fileText, const std::string& objectName) {
  return removeMaterialLines(renameGroups(fileText, objectName), "mtllib " + objectName + ".mtl");
}

// The Maya ".#QNAN" removal: from the start of the text to its end, each
// ".#QNAN" found is skipped, and the search goes on after it.
inline std::string removeQnan(std::string_view text) {
  const std::string_view marker = ".#QNAN";
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, marker.size()) == marker) {
      i += marker.size();
    } else {
      kept += text[i++];
    }
  }
  return kept;
}

// `text` cut at every `at`; pieces may be empty, a text without it is one.
inline std::vector<std::string> cutAt(std::string_view text, char at) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == at) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

// The Maya line rule with its three lists of pieces: the line cut at ":",
// the first piece cut at "[", the second at "]".
inline std::string mayaLineRule(const std::string& line) {
  if (line.find("setAttr") == std::string::npos || line.find(':') == std::string::npos) return line;
  std::vector<std::string> split = cutAt(line, ':');
  std::vector<std::string> id1 = cutAt(split[0], '[');
  std::vector<std::string> id2 = cutAt(split[1], ']');
  if (id1.size() == 1 || id2.size() == 1) return line;
  if (id1[1] != id2[0]) return line;
  // The "]" that ends id2's first piece, and all of the line after it.
  std::size_t close = split[0].size() + 1 + id2[0].size();
  return split[0] + "]" + line.substr(close + 1);
}

// The Maya line rule on each line of `text`.
inline std::string shortenRanges(std::string_view text) {
  std::string shortened;
  for (const std::string& line : cutAfterLf(text)) shortened += mayaLineRule(line);
  return shortened;
}

// The Maya fix-up of a text: ".#QNAN" removal, then the line rule on each
// line of what it left.
inline std::string fixMayaText(std::string_view text) { return shortenRanges(removeQnan(text)); }

}  // namespace literal

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_LITERAL_REFERENCES_H_
