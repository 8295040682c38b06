// The colour block's pieces against plain readings of their rules: the
// search range, the three probes, the vertex count, the trim position and
// the block for a vertex count.
#include "colour_block.h"
#include "fuzz_support.h"
#include "literal_colour_block.h"
#include "probes.h"
#include "vertex_line_span.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz_support::asText(data, size);

  FUZZ_CHECK(SearchRange(bytes) == literal::searchRange(bytes));
  FUZZ_CHECK(HasColourProbe(bytes) == literal::first(bytes, "\n#MRGB").has_value());
  FUZZ_CHECK(TrimPosition(bytes) == literal::trimPosition(bytes));
  FUZZ_CHECK(FindMarker(bytes) == literal::first(literal::searchRange(bytes), literal::kColourBlockMarker));

  const std::optional<std::uint64_t> span = literal::vertexLineSpan(bytes);
  FUZZ_CHECK(VertexLineSpan(bytes) == span);
  if (span) FUZZ_CHECK(ColourBlock(static_cast<std::uint32_t>(*span)) == literal::colourBlock(static_cast<std::uint32_t>(*span)));
  // Counts beyond what small inputs span, full lines and their joins.
  if (size >= 2) {
    const std::uint32_t count = (data[0] | data[1] << 8) % 4096;
    FUZZ_CHECK(ColourBlock(count) == literal::colourBlock(count));
  }
  return 0;
}
