#ifndef QUILLMERE_CORE_TEST_SUPPORT_TEXT_IN_PIECES_H_
#define QUILLMERE_CORE_TEST_SUPPORT_TEXT_IN_PIECES_H_

// The text work of the jobs over a text held in memory, handed over in
// pieces of whole lines of random sizes as a streamed rewrite hands them:
// for the unit tests and the fuzz targets.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/obj_text.h"

namespace quillmere {

namespace text_test {

// `text` in pieces as TextRewrite::readLines hands a file read through a
// buffer of 1 to `largest` bytes: each piece ends after the last LF in its
// buffer, or after the next LF when the buffer holds none (a line longer
// than the buffer comes whole), and the text after the last LF comes last.
inline void forEachPiece(std::string_view text, std::mt19937& random, std::size_t largest,
                         const std::function<void(std::string_view)>& each) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t buffer = std::min<std::size_t>(text.size() - at, 1 + random() % largest);
    std::size_t end = text.rfind('\n', at + buffer - 1);
    if (end == std::string_view::npos || end < at) end = text.find('\n', at + buffer);
    end = end == std::string_view::npos ? text.size() : end + 1;
    each(text.substr(at, end - at));
    at = end;
  }
}

// Both passes of `work` over `text`, each in its own pieces.
inline std::string objTextInPieces(ObjTextWork work, std::string_view text, std::mt19937& random,
                                   std::size_t largest) {
  forEachPiece(text, random, largest, [&](std::string_view piece) { work.collect(piece); });
  work.endCollect();
  std::string result;
  const ObjTextWork::Sink append = [&](std::string_view piece) { result.append(piece); };
  forEachPiece(text, random, largest, [&](std::string_view piece) { work.rewrite(piece, append); });
  return result;
}

// The Maya fix-up of `text`.
inline std::string mayaFixInPieces(std::string_view text, std::mt19937& random, std::size_t largest) {
  std::string result;
  std::string fixed;
  forEachPiece(text, random, largest, [&](std::string_view piece) {
    fixMayaLines(piece, fixed, [&](std::string_view out) { result.append(out); });
  });
  return result;
}

}  // namespace text_test

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_TEXT_IN_PIECES_H_
