#ifndef HARROWDENE_TEST_SUPPORT_IN_CHUNKS_H_
#define HARROWDENE_TEST_SUPPORT_IN_CHUNKS_H_

// The library's streamed pieces run over bytes held in memory, in chunks as
// the operations read and write them: for the unit tests and the fuzz
// targets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Harrowdene/colour_block.h"
#include "Harrowdene/probes.h"

namespace harrowdene {

namespace chunk_test {

// What one scan for every probe answers.
struct ScanAnswers {
  bool colours = false;
  std::optional<std::uint64_t> span, trim, marker;
  bool sawNul = false;
  bool operator==(const ScanAnswers& other) const {
    return colours == other.colours && span == other.span && trim == other.trim && marker == other.marker &&
           sawNul == other.sawNul;
  }
};

// A scan for every probe fed `bytes` in chunks whose sizes cycle through
// `sizes`, as the operations feed it what they read through their buffer.
inline ScanAnswers ScanInChunks(std::string_view bytes, const std::vector<std::size_t>& sizes) {
  ProbeScan scan(ProbeScan::kColours | ProbeScan::kVertexSpan | ProbeScan::kTrim | ProbeScan::kMarker);
  for (std::size_t i = 0; !bytes.empty(); ++i) {
    const std::size_t size = std::min(sizes[i % sizes.size()], bytes.size());
    scan.feed(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  return {scan.hasColourProbe(), scan.vertexLineSpan(), scan.trimPosition(), scan.marker(), scan.sawNul()};
}

// The colour block for `vertexCount` vertices, its chunks joined.
inline std::string ColourBlockText(std::uint32_t vertexCount, std::size_t linesPerChunk = kLinesPerChunk) {
  std::string block;
  WriteColourBlock(
      vertexCount, [&](std::string_view chunk) { block += chunk; }, linesPerChunk);
  return block;
}

}  // namespace chunk_test

}  // namespace harrowdene

#endif  // HARROWDENE_TEST_SUPPORT_IN_CHUNKS_H_
