// Turning the narrow path text into a path, and refusing what does not convert.
#include "Harrowdene/platform/path_text.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace harrowdene {

namespace {

// An empty text is not refused: the optional holds a value, and that path is empty.
TEST(PathText, EmptyTextGivesEmptyPath) {
  std::optional<std::filesystem::path> path = WidePath("");
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(path->empty());
}

#ifdef _WIN32
TEST(PathText, InvalidSequencesOfTheCodePageAreRefused) {
  // Each call picks its code page explicitly instead of using the process default. The first and
  // third checks give the same character through two code pages.
  EXPECT_EQ(WidePathInCodePage("C:\\temp\\\xc3\xa9.obj", CP_UTF8)->wstring(), L"C:\\temp\\\u00e9.obj");
  // An invalid sequence yields no path rather than a replacement character.
  EXPECT_FALSE(WidePathInCodePage("C:\\temp\\\xc3(.obj", CP_UTF8).has_value());
  EXPECT_EQ(WidePathInCodePage("C:\\temp\\\xe9.obj", 1252)->wstring(), L"C:\\temp\\\u00e9.obj");
}
#else
// Well-formed text must give exactly the path built from the text directly.
TEST(PathText, OnlyWellFormedUtf8Converts) {
  const char* good[] = {"/tmp/a.obj", "/tmp/\xc3\xa9", "/tmp/\xe2\x82\xac", "/tmp/\xf0\x9f\x98\x80"};
  const char* bad[] = {"/tmp/\xff",
                       "/tmp/\xc3",
                       "/tmp/\xc0\xaf" /*overlong*/,
                       "/tmp/\xed\xa0\x80" /*surrogate*/,
                       "/tmp/\xf4\x90\x80\x80" /*above U+10FFFF*/,
                       "/tmp/\xe2\x82"};
  for (const char* text : good) EXPECT_EQ(WidePath(text), std::filesystem::path(text)) << text;
  // Every malformed entry, including the overlong, surrogate and out-of-range forms, must yield
  // nothing.
  for (const char* text : bad) EXPECT_FALSE(WidePath(text).has_value()) << text;
}
#endif

}  // namespace

}  // namespace harrowdene
