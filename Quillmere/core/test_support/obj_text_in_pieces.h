#ifndef QUILLMERE_CORE_TEST_SUPPORT_OBJ_TEXT_IN_PIECES_H_
#define QUILLMERE_CORE_TEST_SUPPORT_OBJ_TEXT_IN_PIECES_H_

// Both passes of the OBJ text work over a text cut into pieces of random
// sizes, as a streamed rewrite hands them over: for the unit tests and the
// fuzz targets.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "obj_text.h"

namespace quillmere {

namespace obj_text_test {

// Both passes of `work` over `text` cut into pieces of 1 to `largest` bytes.
inline std::string inPieces(ObjTextWork work, std::string_view text, std::mt19937& random,
                            std::size_t largest) {
  auto pieces = [&](const std::function<void(std::string_view)>& each) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t size = std::min<std::size_t>(text.size() - at, 1 + random() % largest);
      each(text.substr(at, size));
      at += size;
    }
  };
  pieces([&](std::string_view piece) { work.collect(piece); });
  work.endCollect();
  std::string result;
  const ObjTextWork::Sink append = [&](std::string_view piece) { result.append(piece); };
  pieces([&](std::string_view piece) { work.rewrite(piece, append); });
  work.endRewrite(append);
  return result;
}

}  // namespace obj_text_test

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_OBJ_TEXT_IN_PIECES_H_
