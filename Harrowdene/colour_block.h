#ifndef HARROWDENE_COLOUR_BLOCK_H_
#define HARROWDENE_COLOUR_BLOCK_H_

#include <cstdint>
#include <string>

// The block counts its digits in a 32-bit signed number, eight per vertex.
inline constexpr std::uint64_t kVertexCountLimit = std::uint64_t{1} << 28;

// The placeholder colour block for `vertexCount` vertices (below the limit),
// with LF line ends and none after its last line:
//   LF "#Quillmere - Vertex Color" LF, then "#MRGB " lines of 512 'f' joined
//   by LF, then, when digits remain, LF "#MRGB " and the rest.
// With fewer than 64 vertices an empty line thus follows the comment line.
std::string ColourBlock(std::uint32_t vertexCount);

#endif  // HARROWDENE_COLOUR_BLOCK_H_
