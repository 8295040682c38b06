#ifndef HARROWDENE_COLOUR_BLOCK_H_
#define HARROWDENE_COLOUR_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace harrowdene {

// The block counts its digits in a 32-bit signed number, eight per vertex.
inline constexpr std::uint64_t kVertexCountLimit = std::uint64_t{1} << 28;

// Full "#MRGB" lines handed on at a time: about 64 KB.
inline constexpr std::size_t kLinesPerChunk = 126;

// The placeholder colour block for `vertexCount` vertices (below the limit),
// with LF line ends and none after its last line:
//   LF "#Quillmere - Vertex Color" LF, then "#MRGB " lines of 512 'f' joined
//   by LF, then, when digits remain, LF "#MRGB " and the rest.
// With fewer than 64 vertices an empty line thus follows the comment line.
// It is handed to `write` in order, in chunks of at most `linesPerChunk`
// full lines, so it is never held whole.
void WriteColourBlock(std::uint32_t vertexCount, const std::function<void(std::string_view)>& write,
                      std::size_t linesPerChunk = kLinesPerChunk);

// The block's size on disk, where every LF is written as CR LF; for any
// count, those at or above the limit included.
std::uint64_t ColourBlockSizeOnDisk(std::uint64_t vertexCount);

}  // namespace harrowdene

#endif  // HARROWDENE_COLOUR_BLOCK_H_
