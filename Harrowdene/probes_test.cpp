// The byte searches as the operations run them, a chunk at a time: the LF
// rule, the NUL rule, the line span.
#include "Harrowdene/probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harrowdene/test_support/in_chunks.h"

namespace harrowdene {

namespace {

using namespace std::string_literals;
using chunk_test::ScanAnswers;
using chunk_test::ScanInChunks;

// The chunk sizes a case is fed in: from one byte, so that every probe
// straddles chunks, to the whole text in one.
const std::vector<std::vector<std::size_t>> kChunkings = {{1}, {2}, {3}, {5}, {1, 3, 2, 27, 5}, {1 << 18}};

// What a scan of `text` answers, the same in every chunking.
ScanAnswers Answers(const std::string& text) {
  const ScanAnswers whole = ScanInChunks(text, {text.size() + 1});
  for (const std::vector<std::size_t>& sizes : kChunkings) {
    EXPECT_EQ(ScanInChunks(text, sizes), whole) << "chunks from " << sizes[0] << ": " << text;
  }
  return whole;
}

TEST(ProbeScan, CountsLinesFromFirstToLastVertexLine) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> span;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"v 1 2 3\n", std::nullopt},                    // offset 0 is not after a LF
      {"o\nvt 0 0\nvn 0 0 1\nv1 2\n", std::nullopt},  // "v" needs its blank
      {"o\nv 1\n", 1},
      {"v 0\nv 1\n", 1},
      {"o\nv 1\nvt 0 0\n# c\n\nv 2\nf 1\n", 5},
      {"o\r\nv 1\r\nv 2\r\nv 3", 3},
      {"o\nv 1\n\0\0\nv 2\n"s, 3},  // NUL bytes do not end the search
  };
  for (const Case& c : cases) EXPECT_EQ(Answers(c.text).span, c.span) << c.text;
  // Long enough for the LF count's word loop and its lane sums.
  std::string many = "o\n";
  for (int i = 0; i < 3000; ++i) many += i % 3 ? "v 1 2 3\n" : "vn 0 0 1\n\n";
  EXPECT_EQ(Answers(many + "v 4\nf 1").span, 3999u);
}

TEST(ProbeScan, ColourProbeNeedsALfBeforeIt) {
  EXPECT_FALSE(Answers("#MRGB ff\nv 1\n").colours);
  EXPECT_TRUE(Answers("o\n#MRGB ff\n").colours);
  EXPECT_TRUE(Answers("o\n\0\n#MRGB ff\n"s).colours);
  EXPECT_FALSE(Answers("o\n#mrgb ff\n").colours);
}

TEST(ProbeScan, TrimAndMarkerLookOnlyBeforeTheFirstNul) {
  EXPECT_TRUE(Answers("ab\0cd"s).sawNul);
  EXPECT_FALSE(Answers("abcd").sawNul);

  EXPECT_EQ(Answers("a\nb\nc").trim, 4u);
  EXPECT_EQ(Answers("a\nb\0\nc"s).trim, 2u);
  EXPECT_EQ(Answers("abc").trim, std::nullopt);
  EXPECT_EQ(Answers("\0\n"s).trim, std::nullopt);

  const std::string marker = "\n#Quillmere - Vertex Color";
  EXPECT_EQ(Answers("o\r" + marker + "\r\n" + marker).marker, 2u);
  EXPECT_EQ(Answers("o\0\r"s + marker).marker, std::nullopt);
  EXPECT_EQ(Answers("o\n#Quillmere - Vertex Colo").marker, std::nullopt);
}

TEST(ProbeScan, AnswersForTheWholeText) {
  const std::string marker = "\n#Quillmere - Vertex Color";
  const std::string crlf = "o\r\nv 1\r\nvt 0 0\r\nv 2\r\nf 1\r\n" + marker + "\r\n\r\n#MRGB ff";
  EXPECT_EQ(Answers(crlf), (ScanAnswers{true, 3, crlf.rfind('\n') + 1, crlf.find(marker), false}));
  // Past the first NUL the colour and vertex probes still count, the trim and the marker not.
  const std::string nul = "o\nv 1\nv 2\n\0\nv 3\n"s + marker + "\n#MRGB";
  EXPECT_EQ(Answers(nul), (ScanAnswers{true, 4, 10, std::nullopt, true}));
}

// Each probe, the NUL and the last LF are found wherever the chunks split
// them: every text shifted against every chunk size gives the whole text's
// answers.
TEST(ProbeScan, ChunksOfAnySizeGiveTheWholeTextsAnswers) {
  const std::string marker = "\n#Quillmere - Vertex Color";
  const std::string texts[] = {
      "o\r\nv 1\r\nvt 0 0\r\nv 2\r\nf 1\r\n" + marker + "\r\n\r\n#MRGB ff",
      "o\nv 1\nv 2\n\0\nv 3\n"s + marker + "\n#MRGB",
      "\nv \nv \n#MRGB\n#Quillmere - Vertex Colo\n" + marker + marker,  // back to back; one short
      "xv \n#MRG\nv\n\n#Quillmere - Vertex Colour",                     // near misses
  };
  for (const std::string& text : texts) {
    for (std::size_t shift = 0; shift <= marker.size(); ++shift) {
      const std::string shifted = std::string(shift, 'x') + text;
      const ScanAnswers whole = ScanInChunks(shifted, {shifted.size()});
      for (std::size_t size = 1; size <= marker.size() + 2; ++size) {
        EXPECT_EQ(ScanInChunks(shifted, {size}), whole) << shift << "/" << size << ": " << text;
      }
      EXPECT_EQ(ScanInChunks(shifted, {1, 3, 2, 27, 5}), whole) << shift << ": " << text;
    }
  }
}

}  // namespace

}  // namespace harrowdene
