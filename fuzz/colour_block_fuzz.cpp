// The colour block's parts against plain readings of their rules: the
// search range, the three probes, the vertex count, the trim position and
// the block for a vertex count. The scan is fed in chunks of sizes drawn from
// the input, down to one byte, so probes straddle every kind of boundary.
#include <algorithm>
#include <vector>

#include "colour_block.h"
#include "fuzz_support.h"
#include "literal_colour_block.h"
#include "probes.h"
#include "vertex_line_span.h"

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

  FUZZ_CHECK(SearchRange(bytes) == literal::searchRange(bytes));
  FUZZ_CHECK(HasColourProbe(bytes) == literal::first(bytes, "\n#MRGB").has_value());
  FUZZ_CHECK(TrimPosition(bytes) == literal::trimPosition(bytes));
  FUZZ_CHECK(FindMarker(bytes) == literal::first(literal::searchRange(bytes), literal::kColourBlockMarker));

  const std::optional<std::uint64_t> span = literal::vertexLineSpan(bytes);
  FUZZ_CHECK(VertexLineSpan(bytes) == span);

  // The same answers from a scan fed chunk by chunk.
  ProbeScan scan(ProbeScan::kColours | ProbeScan::kVertexSpan | ProbeScan::kTrim | ProbeScan::kMarker);
  const std::vector<std::size_t> sizes = ChunkSizes(bytes);
  std::string_view rest = bytes;
  for (std::size_t i = 0; !rest.empty(); ++i) {
    const std::size_t chunk = std::min(sizes[i % sizes.size()], rest.size());
    scan.feed(rest.substr(0, chunk));
    rest.remove_prefix(chunk);
  }
  FUZZ_CHECK(scan.bytesSeen() == size);
  FUZZ_CHECK(scan.hasColourProbe() == literal::first(bytes, "\n#MRGB").has_value());
  FUZZ_CHECK(scan.vertexLineSpan() == span);
  FUZZ_CHECK(scan.trimPosition() == literal::trimPosition(bytes));
  FUZZ_CHECK(scan.marker() == literal::first(literal::searchRange(bytes), literal::kColourBlockMarker));
  FUZZ_CHECK(scan.sawNul() == (literal::searchRange(bytes).size() < size));

  // Counts beyond what small inputs span, full lines and their joins, handed
  // on in chunks of a few lines.
  std::vector<std::uint32_t> counts;
  if (span) counts.push_back(static_cast<std::uint32_t>(*span));
  if (size >= 2) counts.push_back((data[0] | data[1] << 8) % 4096);
  for (std::uint32_t count : counts) {
    const std::string block = literal::colourBlock(count);
    FUZZ_CHECK(ColourBlock(count) == block);
    std::string joined;
    WriteColourBlock(
        count, [&](std::string_view chunk) { joined += chunk; }, 1 + sizes[0] % 5);
    FUZZ_CHECK(joined == block);
    const std::size_t lineEnds = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
    FUZZ_CHECK(ColourBlockSizeOnDisk(count) == block.size() + lineEnds);
  }
  return 0;
}
