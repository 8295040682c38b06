#include "colour_block.h"

#include <string_view>

namespace {
constexpr std::string_view kComment = "\n#Quillmere - Vertex Color\n";
constexpr std::string_view kLinePrefix = "#MRGB ";
constexpr std::size_t kDigitsPerVertex = 8;
constexpr std::size_t kDigitsPerLine = 512;
}  // namespace

std::string ColourBlock(std::uint32_t vertexCount) {
  const std::size_t digits = kDigitsPerVertex * vertexCount;
  const std::size_t fullLines = digits / kDigitsPerLine;
  const std::size_t rest = digits % kDigitsPerLine;

  std::string fullLine(kLinePrefix);
  fullLine.append(kDigitsPerLine, 'f');

  std::string block(kComment);
  block.reserve(kComment.size() + fullLines * (fullLine.size() + 1) + kLinePrefix.size() + rest + 1);
  for (std::size_t line = 0; line < fullLines; ++line) {
    if (line > 0) block += '\n';
    block += fullLine;
  }
  if (rest > 0) {
    block += '\n';
    block += kLinePrefix;
    block.append(rest, 'f');
  }
  return block;
}
