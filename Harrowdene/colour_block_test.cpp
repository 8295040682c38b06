// The colour block handed on in chunks, and its size on disk.
#include "Harrowdene/colour_block.h"

#include <gtest/gtest.h>

#include <string>

#include "Harrowdene/test_support/in_chunks.h"
#include "test_support/text_mode.h"

namespace harrowdene {

namespace {

using chunk_test::ColourBlockText;

TEST(ColourBlock, ChunksMakeTheWholeBlock) {
  const std::string fullLine = "#MRGB " + std::string(512, 'f');
  EXPECT_EQ(ColourBlockText(65), "\n#Quillmere - Vertex Color\n" + fullLine + "\n#MRGB ffffffff");
  for (std::uint32_t vertices : {1u, 63u, 64u, 65u, 128u, 64u * 5, 64u * 5 + 1, 64u * 7 + 63}) {
    const std::string whole = ColourBlockText(vertices);
    for (std::size_t linesPerChunk : {1, 2, 3, 4, 126}) {
      std::string joined;
      WriteColourBlock(
          vertices,
          [&](std::string_view chunk) {
            EXPECT_LE(chunk.size(), linesPerChunk * (fullLine.size() + 1));
            joined += chunk;
          },
          linesPerChunk);
      EXPECT_EQ(joined, whole) << vertices << " vertices, " << linesPerChunk << " lines a chunk";
    }
  }
}

TEST(ColourBlock, SizeOnDiskCountsACrForEveryLf) {
  for (std::uint32_t vertices : {1u, 63u, 64u, 65u, 128u, 1000u}) {
    EXPECT_EQ(ColourBlockSizeOnDisk(vertices), testing_support::withCrLf(ColourBlockText(vertices)).size())
        << vertices;
  }
  // Counts at the limit and past it, which no block is built for: 2 GiB of
  // digits alone.
  EXPECT_GT(ColourBlockSizeOnDisk(kVertexCountLimit), std::uint64_t{1} << 31);
}

}  // namespace

}  // namespace harrowdene
