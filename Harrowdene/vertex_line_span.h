#ifndef HARROWDENE_VERTEX_LINE_SPAN_H_
#define HARROWDENE_VERTEX_LINE_SPAN_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace harrowdene {

// The number of lines from the first vertex line to the last, both included,
// whatever lies between them; nothing when the text has no vertex line after
// a LF. Looks at every byte, NUL bytes included.
std::optional<std::uint64_t> VertexLineSpan(std::string_view fileText);

}  // namespace harrowdene

#endif  // HARROWDENE_VERTEX_LINE_SPAN_H_
