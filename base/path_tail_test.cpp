/*
 * Checks the path tail helpers against tables of inputs and expected results, with drive roots
 * checked only on Windows.
 */
#include "base/path_tail.h"

#include <gtest/gtest.h>

#include <string>

namespace base {

namespace fs = std::filesystem;

TEST(WithoutTrailingDots, DropsSeparatorsAndDotComponentsAtTheEnd) {
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"a/link", "a/link"},
      {"a/link/", "a/link"},
      {"a/link//", "a/link"},
      {"a/link/.", "a/link"},
      {"a/link/./", "a/link"},
      {"a/link/./.", "a/link"},
      {"a/link/..", "a/link/.."},
      {"a/name.", "a/name."},
      {"a/.hidden", "a/.hidden"},
      {"/", "/"},
      {"/.", "/"},
      {"", ""},
      {".", "."},
  };
  // Each case goes through u8path so the table stays narrow strings on every platform, and a
  // failing case is named by its input.
  for (const Case& c : cases) {
    EXPECT_EQ(withoutTrailingDots(fs::u8path(c.path)), fs::u8path(c.expected)) << c.path;
  }
#ifdef _WIN32
  EXPECT_EQ(withoutTrailingDots(L"C:\\temp\\link\\.\\"), fs::path(L"C:\\temp\\link"));
  // A drive root keeps its separator.
  EXPECT_EQ(withoutTrailingDots(L"C:\\"), fs::path(L"C:\\"));
  EXPECT_EQ(withoutTrailingDots(L"C:\\."), fs::path(L"C:\\"));
#endif
}

TEST(PathTail, OneNameIsOneComponentButDots) {
  for (const char* name : {"a", ".hidden", "name.", "..."}) EXPECT_TRUE(isOneName(fs::u8path(name))) << name;
  // Empty names, dot names and anything with more than one component are refused.
  for (const char* name : {"", ".", "..", "a/b", "/", "/a", "./a"}) {
    EXPECT_FALSE(isOneName(fs::u8path(name))) << name;
  }
}

}  // namespace base
