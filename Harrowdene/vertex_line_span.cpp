#include "vertex_line_span.h"

#include <algorithm>

#include "probes.h"

std::optional<std::uint64_t> VertexLineSpan(std::string_view fileText) {
  std::size_t first = fileText.find(kVertexProbe);
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t last = fileText.rfind(kVertexProbe);
  auto lines = fileText.substr(first, last - first);
  return 1 + static_cast<std::uint64_t>(std::count(lines.begin(), lines.end(), '\n'));
}
