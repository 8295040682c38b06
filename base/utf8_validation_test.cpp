#include "base/utf8_validation.h"

#include <gtest/gtest.h>

#include <string>

namespace base {

TEST(IsValidUtf8, AcceptsEveryRangeToItsEdgesAndRefusesWhatLiesBeyond) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"\x7f", true},
      {"\xc2\x80", true},          // U+0080
      {"\xdf\xbf", true},          // U+07FF
      {"\xe0\xa0\x80", true},      // U+0800
      {"\xed\x9f\xbf", true},      // U+D7FF
      {"\xee\x80\x80", true},      // U+E000
      {"\xef\xbf\xbf", true},      // U+FFFF
      {"\xf0\x90\x80\x80", true},  // U+10000
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
      {"\xc0\x80", false},         // overlong forms
      {"\xc1\xbf", false},
      {"\xe0\x9f\xbf", false},
      {"\xf0\x8f\xbf\xbf", false},
      {"\xed\xa0\x80", false},  // surrogates
      {"\xed\xbf\xbf", false},
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
      {"\x80", false},  // a trail byte without a lead
      {"\xc3", false},  // cut off at the end
      {"\xe2\x82", false},
      {"\xf0\x9f\x98", false},
      {"\xe2\x28\xa1", false},  // a lead followed by no trail byte
      {"\xf0\x9f\x28\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// ASCII is skipped a word at a time: a fault must be found wherever it
// falls, at a word's edge or after the last whole word.
TEST(IsValidUtf8, FindsAFaultAtEveryPositionInALongAsciiRun) {
  for (std::size_t length : {7, 8, 31, 32, 33, 64, 71}) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'a');
      text[at] = '\x80';
      EXPECT_FALSE(isValidUtf8(text)) << length << " bytes, fault at " << at;
      text.replace(at, 1, "\xc3\xa9");
      EXPECT_TRUE(isValidUtf8(text)) << length << " bytes, character at " << at;
      text.pop_back();
      EXPECT_EQ(isValidUtf8(text), at + 1 < length) << length << " bytes, cut-off at " << at;
    }
  }
}

}  // namespace base
