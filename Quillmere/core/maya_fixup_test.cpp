// The text rules of the Maya ASCII fix-up: ".#QNAN" removal and the line rule.
#include "maya_fixup.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {

TEST(RemoveQnan, RemovesEveryMarkerInOnePass) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"1.#QNAN", "1"},
      {"1.#QNAN0 2", "10 2"},
      {".#QNAN.#QNAN", ""},
      {"..#QNAN", "."},
      {"a.#qnan b.#Qnan", "a.#qnan b.#Qnan"},  // case-sensitive
      {".#Q.#QNANNAN", ".#QNAN"},              // what the removal joins stays
      {"#QNAN .#QNA .# QNAN #.#QNAN#", "#QNAN .#QNA .# QNAN ##"},
      {"setAttr .vt[5.#QNAN:5] 1.#QNAN\n", "setAttr .vt[5:5] 1\n"},
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    removeQnan(text);
    EXPECT_EQ(text, c.out) << "in: " << c.in;
  }
}

TEST(LineRule, ShortensOnlyARangeRightAfterTheFirstBracketAndColon) {
  const struct {
    std::string read;
    std::string written;
  } cases[] = {
      {"setAttr .vt[5:5] -type float3 0 1 2;", "setAttr .vt[5] -type float3 0 1 2;"},
      {"setAttr .pt[a:a] 0 0 0;", "setAttr .pt[a] 0 0 0;"},
      {"setAttr .ics -type componentList 2 f[5:5] f[7:9];",
       "setAttr .ics -type componentList 2 f[5] f[7:9];"},
      {"setAttr .vt[5:5] -type string a]b:c;", "setAttr .vt[5] -type string a]b:c;"},
      {"setAttr .a[1[2:1];", "setAttr .a[1[2];"},
      {"setAttr -s 8 .vt[0:7];", "setAttr -s 8 .vt[0:7];"},
      {"setAttr .vt[05:5];", "setAttr .vt[05:5];"},
      {"setAttr .uvst[0].uvsp[5:5] -type float2 0 1;", "setAttr .uvst[0].uvsp[5:5] -type float2 0 1;"},
      {"setAttr .ftn -type string C:/maps/skin.png;", "setAttr .ftn -type string C:/maps/skin.png;"},
      {"setAttr ns:body.vt[5:5] 0 1 2;", "setAttr ns:body.vt[5:5] 0 1 2;"},
      {"setAttr .a[b:b:c];", "setAttr .a[b:b:c];"},
      // The form Maya writes, quotes and leading tab included.
      {"\tsetAttr \".vt[12:12]\" -type \"float3\" 0 1 2;", "\tsetAttr \".vt[12]\" -type \"float3\" 0 1 2;"},
      // "setAttr" anywhere, also inside a longer word; but only in that case.
      {"x.setAttrs .v[3:3]", "x.setAttrs .v[3]"},
      {"setattr .vt[5:5];", "setattr .vt[5:5];"},
      {"\t\t.vt[5:5] 0 1 2", "\t\t.vt[5:5] 0 1 2"},
      // No trimming, and the empty index counts as text too.
      {"setAttr .vt[5: 5];", "setAttr .vt[5: 5];"},
      {"setAttr .vt[:];", "setAttr .vt[];"},
      {"setAttr .vt[5:5", "setAttr .vt[5:5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lineRule(c.read), c.written) << "read: " << c.read;
    // The line end stays as it is.
    EXPECT_EQ(lineRule(c.read + "\n"), c.written + "\n") << "read: " << c.read;
  }
}

TEST(LineRule, ShortenRangesWorksLineByLineInPlace) {
  std::string text =
      "setAttr .vt[5:5];\n"
      "\n"
      "setAttr .vt[0:7];\n"
      "  .vt[1:1] : continued]\n"
      "setAttr .pt[ab:ab] \"x:y\";\n"
      "setAttr .vt[9:9];";
  shortenRanges(text);
  EXPECT_EQ(text,
            "setAttr .vt[5];\n"
            "\n"
            "setAttr .vt[0:7];\n"
            "  .vt[1:1] : continued]\n"
            "setAttr .pt[ab] \"x:y\";\n"
            "setAttr .vt[9];");
}

}  // namespace quillmere
