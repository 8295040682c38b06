// The byte searches on their own: the LF rule, the NUL rule, the line span.
#include "probes.h"

#include <gtest/gtest.h>

#include <string>

#include "vertex_line_span.h"

namespace {

using namespace std::string_literals;

TEST(VertexLineSpan, CountsLinesFromFirstToLastVertexLine) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> span;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"v 1 2 3\n", std::nullopt},                 // offset 0 is not after a LF
      {"o\nvt 0 0\nvn 0 0 1\nv1 2\n", std::nullopt},  // "v" needs its blank
      {"o\nv 1\n", 1},
      {"v 0\nv 1\n", 1},
      {"o\nv 1\nvt 0 0\n# c\n\nv 2\nf 1\n", 5},
      {"o\r\nv 1\r\nv 2\r\nv 3", 3},
      {"o\nv 1\n\0\0\nv 2\n"s, 3},  // NUL bytes do not end the search
  };
  for (const Case& c : cases) EXPECT_EQ(VertexLineSpan(c.text), c.span) << c.text;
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

}  // namespace
