#include "Harrowdene/probes.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace harrowdene {

namespace {

// The bytes a probe can reach back into the chunks before the current one.
constexpr std::size_t kCarry = kColourBlockMarker.size() - 1;
static_assert(kColourProbe.size() <= kColourBlockMarker.size() &&
                  kVertexProbe.size() <= kColourBlockMarker.size(),
              "the marker is the longest probe");

bool At(const char* data, std::size_t size, std::size_t at, std::string_view probe) {
  return at + probe.size() <= size && std::memcmp(data + at, probe.data(), probe.size()) == 0;
}

// Every probe is LF and a second byte that is rare in most lines, so the scan
// looks for that second byte with memchr (quick over long stretches without
// it) and then checks the LF before it and the rest after it. Only probes
// whose LF lies in [1, size) of `data` qualify: one at 0 has its LF in an
// earlier chunk and is the junction's.
template <class Found>
void ForEachCandidate(const char* data, std::size_t size, char second, Found found) {
  if (size < 2) return;
  const char* end = data + size;
  for (const char* p = data + 1; p < end;) {
    p = static_cast<const char*>(std::memchr(p, second, static_cast<std::size_t>(end - p)));
    if (!p) return;
    if (p[-1] == '\n' && !found(static_cast<std::size_t>(p - 1 - data))) return;
    ++p;
  }
}

// The last offset in [0, size) holding `c` for which `accept` holds; blocks
// are searched from the end, each forward with memchr.
template <class Accept>
std::optional<std::size_t> LastOf(const char* data, std::size_t size, char c, Accept accept) {
  constexpr std::size_t kBlock = 4096;
  for (std::size_t end = size; end > 0;) {
    const std::size_t begin = end > kBlock ? end - kBlock : 0;
    std::optional<std::size_t> last;
    for (const char* p = data + begin;;) {
      p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(data + end - p)));
      if (!p) break;
      const auto at = static_cast<std::size_t>(p - data);
      if (accept(at)) last = at;
      ++p;
    }
    if (last) return last;
    end = begin;
  }
  return std::nullopt;
}

// A plain byte loop over the LF bytes takes as long as reading the file
// did, so on x86-64 (both targets) they are counted 16 at a time.
std::uint64_t CountNewlines(const char* data, std::size_t size) {
  std::size_t at = 0;
  std::uint64_t count = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (size - at >= 16) {
    // Each byte lane counts up to 255 LF bytes before the lanes are summed.
    __m128i lanes = _mm_setzero_si128();
    const std::size_t blocks = std::min<std::size_t>((size - at) / 16, 255);
    for (std::size_t block = 0; block < blocks; ++block, at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  return count + static_cast<std::uint64_t>(std::count(data + at, data + size, '\n'));
}

}  // namespace

void ProbeScan::foundVertex(std::uint64_t lfOrdinal) {
  if (!firstVertex_) firstVertex_ = lfOrdinal;
  lastVertex_ = lfOrdinal;
}

void ProbeScan::feedJunction(std::string_view chunk) {
  if (tail_.empty()) return;
  std::array<char, 2 * kCarry> joined{};
  const std::size_t fromChunk = std::min(chunk.size(), kCarry);
  std::memcpy(joined.data(), tail_.data(), tail_.size());
  std::memcpy(joined.data() + tail_.size(), chunk.data(), fromChunk);
  const std::size_t size = tail_.size() + fromChunk;
  // A probe counts here when it ends in the chunk, not before it; its only
  // LF then lies in the tail, as the last LF before the chunk.
  auto endsInChunk = [&](std::size_t at, std::string_view probe) {
    return at + probe.size() > tail_.size() && At(joined.data(), size, at, probe);
  };
  for (std::size_t at = 0; at < tail_.size(); ++at) {
    if (joined[at] != '\n') continue;
    if ((what_ & kColours) && endsInChunk(at, kColourProbe)) colour_ = true;
    if ((what_ & kVertexSpan) && endsInChunk(at, kVertexProbe)) foundVertex(newlines_ - 1);
    if ((what_ & kMarker) && !marker_ && !nul_ && endsInChunk(at, kColourBlockMarker)) {
      marker_ = seen_ - tail_.size() + at;
    }
  }
}

void ProbeScan::feed(std::string_view chunk) {
  if (chunk.empty()) return;
  feedJunction(chunk);
  const char* data = chunk.data();
  const std::size_t size = chunk.size();

  // The trim and the marker look only before the first NUL.
  const bool beforeNul = !nul_;
  std::size_t searchEnd = beforeNul ? size : 0;
  if ((what_ & (kTrim | kMarker)) && beforeNul) {
    if (const void* nul = std::memchr(data, '\0', size)) {
      searchEnd = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
      nul_ = seen_ + searchEnd;
    }
  }

  const bool wantColour = (what_ & kColours) && !colour_;
  const bool wantMarker = (what_ & kMarker) && !marker_ && searchEnd > 0;
  if (wantColour || wantMarker) {
    ForEachCandidate(data, size, '#', [&](std::size_t at) {
      if (wantColour && At(data, size, at, kColourProbe)) colour_ = true;
      if (wantMarker && !marker_ && at < searchEnd && At(data, size, at, kColourBlockMarker))
        marker_ = seen_ + at;
      return !((!wantColour || colour_) && (!wantMarker || marker_));
    });
  }

  if ((what_ & kTrim) && searchEnd > 0) {
    if (const auto last = LastOf(data, searchEnd, '\n', [](std::size_t) { return true; }))
      trim_ = seen_ + *last + 1;
  }

  if (what_ & kVertexSpan) {
    if (!firstVertex_) {
      ForEachCandidate(data, size, 'v', [&](std::size_t at) {
        if (!At(data, size, at, kVertexProbe)) return true;
        foundVertex(newlines_ + CountNewlines(data, at));
        return false;
      });
    }
    std::uint64_t newlines = 0;
    const auto last = LastOf(data, size, 'v', [&](std::size_t at) {
      return at > 0 && data[at - 1] == '\n' && At(data, size, at - 1, kVertexProbe);
    });
    if (last) {
      newlines = CountNewlines(data, *last - 1);
      foundVertex(newlines_ + newlines);
      newlines += CountNewlines(data + *last - 1, size - (*last - 1));
    } else {
      newlines = CountNewlines(data, size);
    }
    newlines_ += newlines;
  }

  seen_ += size;
  if (size >= kCarry) {
    tail_.assign(data + size - kCarry, kCarry);
  } else {
    tail_.append(data, size);
    if (tail_.size() > kCarry) tail_.erase(0, tail_.size() - kCarry);
  }
}

std::optional<std::uint64_t> ProbeScan::vertexLineSpan() const {
  if (!firstVertex_) return std::nullopt;
  return 1 + *lastVertex_ - *firstVertex_;
}

}  // namespace harrowdene
