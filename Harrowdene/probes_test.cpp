// The byte searches on their own: the LF rule, the NUL rule, the line span.
#include "probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vertex_line_span.h"

namespace harrowdene {

namespace {

using namespace std::string_literals;

TEST(VertexLineSpan, CountsLinesFromFirstToLastVertexLine) {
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
  for (const Case& c : cases) EXPECT_EQ(VertexLineSpan(c.text), c.span) << c.text;
  // Long enough for the LF count's word loop and its lane sums.
  std::string many = "o\n";
  for (int i = 0; i < 3000; ++i) many += i % 3 ? "v 1 2 3\n" : "vn 0 0 1\n\n";
  EXPECT_EQ(VertexLineSpan(many + "v 4\nf 1"), 3999u);
}

TEST(Probes, ColourProbeNeedsALfBeforeIt) {
  EXPECT_FALSE(HasColourProbe("#MRGB ff\nv 1\n"));
  EXPECT_TRUE(HasColourProbe("o\n#MRGB ff\n"));
  EXPECT_TRUE(HasColourProbe("o\n\0\n#MRGB ff\n"s));
  EXPECT_FALSE(HasColourProbe("o\n#mrgb ff\n"));
}

TEST(Probes, TrimAndMarkerLookOnlyBeforeTheFirstNul) {
  EXPECT_EQ(SearchRange("ab\0cd"s), "ab");
  EXPECT_EQ(SearchRange("abcd"), "abcd");

  EXPECT_EQ(TrimPosition("a\nb\nc"), 4u);
  EXPECT_EQ(TrimPosition("a\nb\0\nc"s), 2u);
  EXPECT_EQ(TrimPosition("abc"), std::nullopt);
  EXPECT_EQ(TrimPosition("\0\n"s), std::nullopt);

  const std::string marker = "\n#Quillmere - Vertex Color";
  EXPECT_EQ(FindMarker("o\r" + marker + "\r\n" + marker), 2u);
  EXPECT_EQ(FindMarker("o\0\r"s + marker), std::nullopt);
  EXPECT_EQ(FindMarker("o\n#Quillmere - Vertex Colo"), std::nullopt);
}

// What one scan answers, fed in chunks whose sizes cycle through `sizes`.
struct Answers {
  bool colours;
  std::optional<std::uint64_t> span, trim, marker;
  bool operator==(const Answers& other) const {
    return colours == other.colours && span == other.span && trim == other.trim && marker == other.marker;
  }
};

Answers ScanInChunks(std::string_view text, const std::vector<std::size_t>& sizes) {
  ProbeScan scan(ProbeScan::kColours | ProbeScan::kVertexSpan | ProbeScan::kTrim | ProbeScan::kMarker);
  for (std::size_t i = 0; !text.empty(); ++i) {
    const std::size_t size = std::min(sizes[i % sizes.size()], text.size());
    scan.feed(text.substr(0, size));
    text.remove_prefix(size);
  }
  return {scan.hasColourProbe(), scan.vertexLineSpan(), scan.trimPosition(), scan.marker()};
}

TEST(ProbeScan, AnswersForTheWholeText) {
  const std::string marker = "\n#Quillmere - Vertex Color";
  const std::string crlf = "o\r\nv 1\r\nvt 0 0\r\nv 2\r\nf 1\r\n" + marker + "\r\n\r\n#MRGB ff";
  EXPECT_EQ(ScanInChunks(crlf, {crlf.size()}), (Answers{true, 3, crlf.rfind('\n') + 1, crlf.find(marker)}));
  // Past the first NUL the colour and vertex probes still count, the trim and the marker not.
  const std::string nul = "o\nv 1\nv 2\n\0\nv 3\n"s + marker + "\n#MRGB";
  EXPECT_EQ(ScanInChunks(nul, {nul.size()}), (Answers{true, 4, 10, std::nullopt}));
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
      const Answers whole = ScanInChunks(shifted, {shifted.size()});
      for (std::size_t size = 1; size <= marker.size() + 2; ++size) {
        EXPECT_EQ(ScanInChunks(shifted, {size}), whole) << shift << "/" << size << ": " << text;
      }
      EXPECT_EQ(ScanInChunks(shifted, {1, 3, 2, 27, 5}), whole) << shift << ": " << text;
    }
  }
}

}  // namespace

}  // namespace harrowdene
