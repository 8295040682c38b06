// The text rules of the Maya ASCII fix-up, ".#QNAN" removal and the line
// rule, as the fix-up runs them on a text handed over in pieces of whole
// lines, from buffers of one byte up; each case against the literal reading
// of the rules too.
#include "Quillmere/core/maya_fixup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Quillmere/core/test_support/literal_references.h"
#include "Quillmere/core/test_support/text_in_pieces.h"

namespace quillmere {

namespace {

struct FixCase {
  std::string in;
  std::string out;
};

// The fix-up of `c.in` at every buffer size gives `c.out`, and so does the
// literal reading.
void expectFixed(const FixCase& c) {
  EXPECT_EQ(literal::fixMayaText(c.in), c.out) << "literal, in: " << c.in;
  std::mt19937 random(static_cast<std::mt19937::result_type>(c.in.size()));
  for (std::size_t largest : {1, 2, 3, 7, 64, 1 << 20}) {
    EXPECT_EQ(text_test::mayaFixInPieces(c.in, random, largest), c.out)
        << "in: " << c.in << ", buffers up to " << largest;
  }
}

}  // namespace

TEST(MayaFixup, RemovesEveryQnanInOnePass) {
  const FixCase cases[] = {
      {"", ""},
      {"1.#QNAN", "1"},
      {"1.#QNAN0 2", "10 2"},
      {".#QNAN.#QNAN", ""},
      {"..#QNAN", "."},
      {"a.#qnan b.#Qnan", "a.#qnan b.#Qnan"},  // case-sensitive
      {".#Q.#QNANNAN", ".#QNAN"},              // what the removal joins stays
      {"#QNAN .#QNA .# QNAN #.#QNAN#", "#QNAN .#QNA .# QNAN ##"},
      {".#QNAN\n.#QNAN\n", "\n\n"},
      {"1.#QNAN\n.#QNAN", "1\n"},
      // The line rule then sees the line without them.
      {"setAttr .vt[5.#QNAN:5] 1.#QNAN\n", "setAttr .vt[5] 1\n"},
  };
  for (const FixCase& c : cases) expectFixed(c);
}

TEST(MayaFixup, ShortensOnlyARangeRightAfterTheFirstBracketAndColon) {
  const FixCase cases[] = {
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
  for (const FixCase& c : cases) {
    expectFixed(c);
    // The line end stays as it is.
    expectFixed({c.in + "\n", c.out + "\n"});
  }
}

TEST(MayaFixup, EachLineIsShortenedOnItsOwn) {
  expectFixed(
      {"setAttr .vt[5:5];\n"
       "\n"
       "setAttr .vt[0:7];\n"
       "  .vt[1:1] : continued]\n"
       "setAttr .pt[ab:ab] \"x:y\";\n"
       "setAttr .vt[9:9];",
       "setAttr .vt[5];\n"
       "\n"
       "setAttr .vt[0:7];\n"
       "  .vt[1:1] : continued]\n"
       "setAttr .pt[ab] \"x:y\";\n"
       "setAttr .vt[9];"});
}

// Random texts from the pieces both rules are made of, so that markers,
// ranges and line ends meet in every order.
TEST(MayaFixup, MatchesTheLiteralRulesOnRandomTexts) {
  const std::vector<std::string> tokens = {"setAttr ", ".#QNAN", ".",  "#",  "QNAN", "[",    "]",   ":",
                                           "5",        "ab",     "\n", "\t", " ",    ".vt[", "5:5]"};
  std::mt19937 random(20261214);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int t = 0; t < length; ++t) text += tokens[random() % tokens.size()];
    ASSERT_EQ(text_test::mayaFixInPieces(text, random, 1 + random() % 12), literal::fixMayaText(text))
        << "text: [" << text << "]";
  }
}

}  // namespace quillmere
