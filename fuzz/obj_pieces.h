#ifndef QUILLMERE_FUZZ_OBJ_PIECES_H_
#define QUILLMERE_FUZZ_OBJ_PIECES_H_

// Both passes of the OBJ text work over a text cut into pieces, their sizes
// drawn from a seed the input gives, so a finding replays the same way.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "obj_text.h"
#include "test_support/obj_text_in_pieces.h"

namespace fuzz_support {

inline std::string inPieces(quillmere::ObjTextWork work, std::string_view text, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Now and then all pieces of one byte, otherwise of up to 1 to 16 bytes.
  const std::size_t largest = random() % 4 == 0 ? 1 : 1 + random() % 16;
  return quillmere::obj_text_test::inPieces(std::move(work), text, random, largest);
}

inline std::uint32_t seedOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace fuzz_support

#endif  // QUILLMERE_FUZZ_OBJ_PIECES_H_
