/*
 * Byte-by-byte helpers that the fuzz targets use as their model of the colour block. searchRange
 * cuts the bytes at the first NUL, and both the marker search in the targets and trimPosition work
 * only inside that range. first and occursAt find a probe at a byte offset. vertexLineSpan counts
 * lines between vertex lines, and colourBlock builds the block text for that count.
 */
#ifndef QUILLMERE_FUZZ_LITERAL_COLOUR_BLOCK_H_
#define QUILLMERE_FUZZ_LITERAL_COLOUR_BLOCK_H_

// Plain readings of the colour block's rules, byte by byte, for the fuzz
// targets to hold the library against.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace harrowdene {

namespace literal {

inline const std::string kColourBlockMarker = "\n#Quillmere - Vertex Color";

inline bool occursAt(std::string_view bytes, std::size_t at, std::string_view probe) {
  // A probe that would run past the end never matches; an empty probe matches at any offset up to
  // the size.
  if (at + probe.size() > bytes.size()) return false;
  for (std::size_t k = 0; k < probe.size(); ++k) {
    if (bytes[at + k] != probe[k]) return false;
  }
  return true;
}

inline std::string_view searchRange(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\0') ++end;
  return bytes.substr(0, end);
}

// Empty bytes give nullopt even for an empty probe, because the loop never runs.
inline std::optional<std::size_t> first(std::string_view bytes, std::string_view probe) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (occursAt(bytes, at, probe)) return at;
  }
  return std::nullopt;
}

// The count is 1 plus the newlines in [first, last). A "v " at offset 0 has no newline before it
// and is not counted. For "x\nv 1\nv 2", first is 1 and last is 5, so the one newline at 1 gives
// 2.
inline std::optional<std::uint64_t> vertexLineSpan(std::string_view bytes) {
  std::optional<std::size_t> first, last;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (!occursAt(bytes, at, "\nv ")) continue;
    if (!first) first = at;
    last = at;
  }
  if (!first) return std::nullopt;
  std::uint64_t count = 1;
  for (std::size_t at = *first; at < *last; ++at) count += bytes[at] == '\n';
  return count;
}

// One past the last '\n' before any NUL. For "a\nb\0\n" this is 2, and with no such newline it is
// nullopt.
inline std::optional<std::size_t> trimPosition(std::string_view bytes) {
  std::string_view range = searchRange(bytes);
  std::optional<std::size_t> position;
  for (std::size_t at = 0; at < range.size(); ++at) {
    if (range[at] == '\n') position = at + 1;
  }
  return position;
}

inline std::string colourBlock(std::uint32_t vertexCount) {
  // Computed in 64 bits, so 8 times a large count cannot wrap. For 100, the 800 'f's make one line
  // of 512 and a rest of 288.
  const std::uint64_t digits = 8 * std::uint64_t{vertexCount};
  std::string block = "\n#Quillmere - Vertex Color\n";
  for (std::uint64_t line = 0; line < digits / 512; ++line) {
    if (line > 0) block += "\n";
    block += "#MRGB " + std::string(512, 'f');
  }
  if (digits % 512 > 0) block += "\n#MRGB " + std::string(digits % 512, 'f');
  return block;
}

}  // namespace literal

}  // namespace harrowdene

#endif  // QUILLMERE_FUZZ_LITERAL_COLOUR_BLOCK_H_
