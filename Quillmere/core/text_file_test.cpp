#include "text_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "job_error.h"
#include "platform/text_codec.h"
#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

// The names in `dir`, to show that no temporary file was left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().u8string());
  return names;
}

// A character outside ASCII as the default encoding writes it, and as UTF-8.
struct Accented {
  std::string onDisk;
  std::string utf8;
};

Accented eAcute() {
#ifdef _WIN32
  if (GetACP() == 1252) return {"\xE9", "\xC3\xA9"};
#endif
  return {"\xC3\xA9", "\xC3\xA9"};
}

// A file holding "old" alone in its folder, for the rewrites that must fail.
class OldFile : public ::testing::Test {
 protected:
  void SetUp() override { writeBytes(file, "old"); }

  void expectUnchanged() {
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
  }

  TempDir dir;
  fs::path file = dir.path() / "t.txt";
};

#ifndef _WIN32
// For a child process: 0 when `body` fails with JobError, 1 when it succeeds.
int exitCodeOfFailure(const std::function<void()>& body) {
  try {
    body();
  } catch (const JobError&) {
    return 0;
  }
  return 1;
}
#endif

}  // namespace

TEST(TextFile, ReadsEveryLineEndAsLf) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a\r\nb\nc\rd", "a\nb\nc\nd"},
      {"\r\r\n\n\r", "\n\n\n\n"},
      {"no line end", "no line end"},
      {"last\r", "last\n"},
      {"\n\r\n", "\n\n"},
  };
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  for (const auto& c : cases) {
    writeBytes(file, c.bytes);
    EXPECT_EQ(readText(file), c.text) << "bytes: " << c.bytes;
  }
}

TEST(TextFile, WritesEveryLineEndAsCrLf) {
  const struct {
    std::string text;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
  };
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  for (const auto& c : cases) {
    writeBytes(file, "old content");
    writeText(file, c.text);
    EXPECT_EQ(readBytes(file), c.bytes) << "text: " << c.text;
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(TextFile, KeepsCharactersOutsideAsciiBothWays) {
  Accented e = eAcute();
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  writeBytes(file, "caf" + e.onDisk + "\r\n");
  EXPECT_EQ(readText(file), "caf" + e.utf8 + "\n");
  writeText(file, e.utf8 + "t" + e.utf8);
  EXPECT_EQ(readBytes(file), e.onDisk + "t" + e.onDisk);
}

// The conversion on Windows goes piece by piece; a piece must never cut a
// character, nor a line longer than a piece.
TEST(TextFile, KeepsLongTextsWhole) {
  Accented e = eAcute();
  std::string longLine(20u << 20, 'x');
  std::string utf8Text;
  std::string onDisk;
  for (const std::string* piece : {&longLine, &longLine}) {
    utf8Text += *piece + e.utf8 + "\n";
    onDisk += *piece + e.onDisk + "\r\n";
  }
  for (int i = 0; i < 300000; ++i) {
    utf8Text += e.utf8 + "line " + std::to_string(i) + "\n";
    onDisk += e.onDisk + "line " + std::to_string(i) + "\r\n";
  }
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  writeBytes(file, "old");
  writeText(file, utf8Text);
  EXPECT_TRUE(readBytes(file) == onDisk);
  EXPECT_TRUE(readText(file) == utf8Text);
}

TEST(TextFile, MissingFileOrFolderCannotBeRead) {
  TempDir dir;
  EXPECT_THROW(readText(dir.path() / "missing.txt"), JobError);
  fs::create_directory(dir.path() / "folder.txt");
  EXPECT_THROW(readText(dir.path() / "folder.txt"), JobError);
  EXPECT_THROW(writeText(dir.path() / "folder.txt", "text"), JobError);
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.txt"));
}

TEST(TextFile, RejectsBytesThatAreNotTextInTheDefaultEncoding) {
  std::vector<std::string> invalid;
#ifdef _WIN32
  // Bytes that the ANSI code page leaves undefined, where it has any.
  for (int b = 0x80; b <= 0xFF; ++b) {
    char c = static_cast<char>(b);
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, nullptr, 0) == 0) {
      invalid.push_back(std::string(1, c));
    }
  }
#else
  invalid = {"\xFF", "\xC0\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"};
#endif
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  for (const std::string& bad : invalid) {
    std::string bytes = "setAttr\r\n" + bad + "\r\nend";
    writeBytes(file, bytes);
    EXPECT_THROW(readText(file), JobError) << "byte " << static_cast<int>(static_cast<unsigned char>(bad[0]));
    EXPECT_EQ(readBytes(file), bytes);
  }
}

TEST_F(OldFile, TextThatCannotBeEncodedLeavesTheFileAsItWas) {
#ifdef _WIN32
  // CJK characters have no counterpart in a Western code page.
  std::string unencodable = GetACP() == CP_UTF8 ? "\xE6\x97" : "\xE6\x97\xA5\xE6\x9C\xAC";
#else
  std::string unencodable = "\xE6\x97";  // cut-off UTF-8
#endif
  EXPECT_THROW(writeText(file, "new " + unencodable + "\n"), JobError);
  expectUnchanged();
}

#ifdef _WIN32

// Western ANSI code pages define every byte: the strict checks show with a
// code page that does not, and with characters that only fit approximately.
TEST(TextCodec, ChecksStrictlyInEitherDirection) {
  constexpr unsigned kShiftJis = 932;
  EXPECT_EQ(decodeText("a\x82\xA0", kShiftJis), "a\xE3\x81\x82");
  EXPECT_EQ(encodeText("a\xE3\x81\x82", kShiftJis), "a\x82\xA0");
  EXPECT_THROW(decodeText("a\x82", kShiftJis), JobError);     // lead byte without its trail
  EXPECT_THROW(decodeText("\x82\x0A", kShiftJis), JobError);  // LF never trails
  EXPECT_THROW(encodeText("\xC3\xA9", kShiftJis), JobError);  // no e acute
  constexpr unsigned kWestern = 1252;
  EXPECT_EQ(encodeText("\xC3\xA9", kWestern), "\xE9");
  EXPECT_THROW(encodeText("\xC4\x80", kWestern), JobError);  // A macron, best fit A
  EXPECT_THROW(encodeText("\xE2\x88\x9E", kWestern), JobError);  // infinity, best fit 8
  EXPECT_THROW(encodeText("\xC3", kWestern), JobError);  // cut-off UTF-8
}

TEST_F(OldFile, ReadOnlyFileIsNotRewritten) {
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_THROW(writeText(file, "new"), JobError);
  EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  expectUnchanged();
}

TEST_F(OldFile, FileHeldWithoutSharingIsNeitherReadNorRewritten) {
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, /*dwShareMode=*/0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(readText(file), JobError);
  EXPECT_THROW(writeText(file, "new"), JobError);
  CloseHandle(held);
  expectUnchanged();
}

TEST_F(OldFile, RewriteKeepsTheFileAttributes) {
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  writeText(file, "new");
  EXPECT_EQ(readBytes(file), "new");
  EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
}

#else

TEST_F(OldFile, ReadOnlyFileIsNotRewritten) {
  testing_support::openToEveryone(dir.path());
  // The unprivileged user owns the file, so only its mode keeps it from writing.
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  int result = testing_support::runUnprivileged(
      [&] { return exitCodeOfFailure([&] { writeText(file, "new"); }); });
  EXPECT_EQ(result, 0);
  expectUnchanged();
}

TEST_F(OldFile, FullDiskLeavesTheFileAsItWas) {
  int result = testing_support::runWithFileSizeLimit(
      4096, [&] { return exitCodeOfFailure([&] { writeText(file, std::string(100000, 'n')); }); });
  EXPECT_EQ(result, 0);
  expectUnchanged();
}

TEST(TextFile, RewriteKeepsPermissionsAndSymbolicLinks) {
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  fs::path link = dir.path() / "link.txt";
  writeBytes(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  fs::create_symlink(file.filename(), link);
  writeText(link, "new\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(file), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

#endif
