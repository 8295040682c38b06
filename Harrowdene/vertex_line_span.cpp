/*
 * Counts the vertex line span of in-memory text by feeding it whole to one vertex-only ProbeScan.
 */
#include "vertex_line_span.h"

#include "probes.h"

namespace harrowdene {

std::optional<std::uint64_t> VertexLineSpan(std::string_view fileText) {
  ProbeScan scan(ProbeScan::kVertexSpan);
  scan.feed(fileText);
  return scan.vertexLineSpan();
}

}  // namespace harrowdene
