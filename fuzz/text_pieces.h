#ifndef QUILLMERE_FUZZ_TEXT_PIECES_H_
#define QUILLMERE_FUZZ_TEXT_PIECES_H_

// The jobs' text work over a text handed over in pieces of whole lines, the
// buffer sizes drawn from a seed the input gives, so a finding replays the
// same way.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/test_support/text_in_pieces.h"

namespace fuzz_support {

// Now and then buffers of one byte, otherwise of up to 1 to 16 bytes.
inline std::size_t largestBuffer(std::mt19937& random) { return random() % 4 == 0 ? 1 : 1 + random() % 16; }

// Both passes of the OBJ text work.
inline std::string inPieces(quillmere::ObjTextWork work, std::string_view text, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t largest = largestBuffer(random);
  return quillmere::text_test::objTextInPieces(std::move(work), text, random, largest);
}

// The Maya fix-up.
inline std::string mayaFixInPieces(std::string_view text, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t largest = largestBuffer(random);
  return quillmere::text_test::mayaFixInPieces(text, random, largest);
}

inline std::uint32_t seedOf(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace fuzz_support

#endif  // QUILLMERE_FUZZ_TEXT_PIECES_H_
