// The colour block's parts against plain readings of their rules: the
// search range, the three probes, the vertex count, the trim position and
// the block for a vertex count. The scan is fed in chunks of sizes drawn from
// the input, down to one byte, so probes straddle every kind of boundary,
// and as one chunk.
#include <algorithm>
#include <vector>

#include "Harrowdene/colour_block.h"
#include "Harrowdene/test_support/in_chunks.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/literal_colour_block.h"

namespace harrowdene {

namespace {

// Chunk sizes that the input itself picks, so a finding replays.
std::vector<std::size_t> ChunkSizes(std::string_view bytes) {
  std::uint32_t state = 2166136261u;
  for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  const std::size_t largest[] = {1, 3, 8, 30, 300};
  const std::size_t range = largest[state % 5];
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 7; ++i) {
    state = state * 1103515245u + 12345u;
    sizes.push_back(1 + (state >> 8) % range);
  }
  return sizes;
}

}  // namespace

}  // namespace harrowdene

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace harrowdene;
  const std::string_view bytes = fuzz_support::asText(data, size);

  const chunk_test::ScanAnswers expected{
      literal::first(bytes, "\n#MRGB").has_value(), literal::vertexLineSpan(bytes),
      literal::trimPosition(bytes), literal::first(literal::searchRange(bytes), literal::kColourBlockMarker),
      literal::searchRange(bytes).size() < size};
  const std::vector<std::size_t> sizes = ChunkSizes(bytes);
  FUZZ_CHECK(chunk_test::ScanInChunks(bytes, sizes) == expected);
  FUZZ_CHECK(chunk_test::ScanInChunks(bytes, {size + 1}) == expected);

  // Counts beyond what small inputs span, full lines and their joins, handed
  // on in chunks of a few lines.
  std::vector<std::uint32_t> counts;
  if (expected.span) counts.push_back(static_cast<std::uint32_t>(*expected.span));
  if (size >= 2) counts.push_back((data[0] | data[1] << 8) % 4096);
  for (std::uint32_t count : counts) {
    const std::string block = literal::colourBlock(count);
    FUZZ_CHECK(chunk_test::ColourBlockText(count) == block);
    FUZZ_CHECK(chunk_test::ColourBlockText(count, 1 + sizes[0] % 5) == block);
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    FUZZ_CHECK(ColourBlockSizeOnDisk(count) == block.size() + lineEnds);
  }
  return 0;
}
