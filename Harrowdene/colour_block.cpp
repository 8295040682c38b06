/*
 * Builds the placeholder colour block and works out its size on disk. Both functions split eight
 * digits per vertex into full 512-digit lines and a rest; for example, 65 vertices give 520
 * digits, so one full line and a rest of 8. WriteColourBlock streams the text through `write`,
 * while ColourBlockSizeOnDisk counts the same layout with a CR added before every LF.
 */
#include "Harrowdene/colour_block.h"

#include <algorithm>
#include <string>

namespace harrowdene {

namespace {
constexpr std::string_view kComment = "\n#Quillmere - Vertex Color\n";
constexpr std::string_view kLinePrefix = "#MRGB ";
constexpr std::uint64_t kDigitsPerVertex = 8;
constexpr std::uint64_t kDigitsPerLine = 512;
constexpr std::uint64_t kFullLineSize = kLinePrefix.size() + kDigitsPerLine;
}  // namespace

void WriteColourBlock(std::uint32_t vertexCount, const std::function<void(std::string_view)>& write,
                      std::size_t linesPerChunk) {
  const std::uint64_t digits = kDigitsPerVertex * vertexCount;
  const std::uint64_t fullLines = digits / kDigitsPerLine;
  const std::uint64_t rest = digits % kDigitsPerLine;
  // A value of 0 is raised to 1 so the loop below always makes progress.
  linesPerChunk = std::max<std::size_t>(linesPerChunk, 1);

  write(kComment);
  if (fullLines > 0) {
    // Each full line after the first comes with the LF that joins it on.
    std::string lines;
    const std::size_t linesInChunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(fullLines, linesPerChunk));
    lines.reserve(linesInChunk * (kFullLineSize + 1));
    for (std::size_t line = 0; line < linesInChunk; ++line) {
      lines += '\n';
      lines += kLinePrefix;
      lines.append(kDigitsPerLine, 'f');
    }
    const std::string_view joined(lines);
    // The first line drops its leading LF because the comment already ends with one.
    write(joined.substr(1, kFullLineSize));
    // The remaining lines reuse slices of the same buffer; for example, 5 full lines at 2 per
    // chunk are written as 2 and then 2.
    for (std::uint64_t left = fullLines - 1; left > 0;) {
      const std::uint64_t now = std::min<std::uint64_t>(left, linesInChunk);
      write(joined.substr(0, static_cast<std::size_t>(now * (kFullLineSize + 1))));
      left -= now;
    }
  }
  if (rest > 0) {
    std::string last = "\n";
    last += kLinePrefix;
    last.append(static_cast<std::size_t>(rest), 'f');
    write(last);
  }
}

std::uint64_t ColourBlockSizeOnDisk(std::uint64_t vertexCount) {
  const std::uint64_t digits = kDigitsPerVertex * vertexCount;
  const std::uint64_t fullLines = digits / kDigitsPerLine;
  const std::uint64_t rest = digits % kDigitsPerLine;
  // Characters, then one CR for every LF.
  std::uint64_t size = kComment.size() + 2;
  // Each full line after the first carries its joining LF, which becomes CR LF.
  if (fullLines > 0) size += fullLines * kFullLineSize + (fullLines - 1) * 2;
  if (rest > 0) size += 2 + kLinePrefix.size() + rest;
  return size;
}

}  // namespace harrowdene
