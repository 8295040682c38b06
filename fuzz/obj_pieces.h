#ifndef QUILLMERE_FUZZ_OBJ_PIECES_H_
#define QUILLMERE_FUZZ_OBJ_PIECES_H_

// Both passes of the OBJ text work over a text cut into pieces of random
// sizes, as a streamed rewrite hands them over.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "obj_text.h"

namespace fuzz_support {

inline std::string inPieces(ObjTextWork work, std::string_view text, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Now and then all pieces of one byte, otherwise of up to 1 to 16 bytes.
  const std::size_t largest = random() % 4 == 0 ? 1 : 1 + random() % 16;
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

inline std::uint32_t seedOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace fuzz_support

#endif  // QUILLMERE_FUZZ_OBJ_PIECES_H_
