#include "probes.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Every line starts a candidate for a plain search, since each probe begins
// with LF; skipping by the probe's length keeps large files quick.
std::optional<std::size_t> FindFirst(std::string_view bytes, std::string_view probe) {
  std::boyer_moore_horspool_searcher searcher(probe.begin(), probe.end());
  auto found = std::search(bytes.begin(), bytes.end(), searcher);
  if (found == bytes.end()) return std::nullopt;
  return static_cast<std::size_t>(found - bytes.begin());
}

}  // namespace

std::string_view SearchRange(std::string_view bytes) {
  const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
  if (!nul) return bytes;
  return bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - bytes.data()));
}

bool HasColourProbe(std::string_view bytes) { return FindFirst(bytes, kColourProbe).has_value(); }

std::optional<std::size_t> TrimPosition(std::string_view bytes) {
  std::size_t lastNewline = SearchRange(bytes).rfind('\n');
  if (lastNewline == std::string_view::npos) return std::nullopt;
  return lastNewline + 1;
}

std::optional<std::size_t> FindMarker(std::string_view bytes) {
  return FindFirst(SearchRange(bytes), kColourBlockMarker);
}
