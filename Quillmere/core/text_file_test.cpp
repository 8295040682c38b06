#include "Quillmere/core/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/text_codec.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/job_outcome.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmere {

namespace fs = std::filesystem;
using job_outcome::failureCode;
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

// A symbolic link `link` to the file `target`; false where the system (wine)
// makes none.
bool makeFileLink(const fs::path& target, const fs::path& link) {
#ifdef _WIN32
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), /*dwFlags=*/0)) return false;
  DWORD attributes = GetFileAttributesW(link.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
  fs::create_symlink(target, link);
  return true;
#endif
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

// Streamed through small buffers, every pattern lands across two reads: a
// CR LF, a character of several bytes, a line longer than the buffer. Reads
// and rewrites give what the whole text gives, also when the text is written
// back in small pieces.
TEST(TextFile, StreamsTheWholeTextAtEveryBufferSize) {
  Accented e = eAcute();
  const std::string contents[] = {
      "",
      "a\r\nb\r\n\r\nc",
      "\r\r\n\n\r",
      "caf" + e.onDisk + "\r\n" + e.onDisk + e.onDisk + "\r" + e.onDisk + "\n",
      std::string(10000, 'x') + "\r\n" + std::string(5000, 'y') + e.onDisk,
      "last\r",
  };
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  fs::path whole = dir.path() / "whole.txt";
  const HeldFolder folder = heldFolderOf(file);
  for (const std::string& bytes : contents) {
    writeBytes(file, bytes);
    const std::string text = readText(file);
    writeBytes(whole, "");
    writeTextIn(folder, whole.filename(), text);
    const std::string rewritten = readBytes(whole);
    for (std::size_t size : {1, 2, 3, 7, 4096}) {
      SCOPED_TRACE("buffer " + std::to_string(size) + ", bytes: " + bytes.substr(0, 40));
      writeBytes(file, bytes);
      EXPECT_EQ(readText(file, size), text);
      TextRewrite rewrite(folder, file.filename(), size);
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> pieces;
        rewrite.readLines([&](std::string_view lines) { pieces.emplace_back(lines); });
        std::string read;
        for (size_t i = 0; i < pieces.size(); ++i) {
          if (i + 1 < pieces.size()) {
            EXPECT_EQ(pieces[i].back(), '\n');
          }
          read += pieces[i];
        }
        EXPECT_EQ(read, text);
      }
      // Written back in pieces of about the buffer's size, of whole characters.
      for (size_t at = 0; at < text.size();) {
        size_t to = std::min(text.size(), at + size);
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        rewrite.write(std::string_view(text).substr(at, to - at));
        at = to;
      }
      rewrite.commit();
      EXPECT_EQ(readBytes(file), rewritten);
      writeTextIn(folder, file.filename(), text, size);
      EXPECT_EQ(readBytes(file), rewritten);
    }
  }
}

// Whoever can write the folder can plant a link where a file is expected:
// the link is neither followed nor replaced, and its target keeps its bytes.
TEST(TextFile, LinkIsNeitherReadNorRewritten) {
  TempDir dir;
  fs::path target = dir.path() / "target.txt";
  fs::path link = dir.path() / "link.txt";
  writeBytes(target, "target\n");
  if (!makeFileLink(target, link)) GTEST_SKIP() << "no symbolic links on this system";
  EXPECT_THROW(readText(link), JobError);
  EXPECT_THROW(writeText(link, "new\n"), JobError);
  EXPECT_THROW(TextRewrite rewrite(heldFolderOf(link), link.filename()), JobError);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readBytes(target), "target\n");
  EXPECT_EQ(namesIn(dir.path()).size(), 2u);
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
  EXPECT_THROW(encodeText("\xC4\x80", kWestern), JobError);      // A macron, best fit A
  EXPECT_THROW(encodeText("\xE2\x88\x9E", kWestern), JobError);  // infinity, best fit 8
  EXPECT_THROW(encodeText("\xC3", kWestern), JobError);          // cut-off UTF-8
}

TEST_F(OldFile, ReadOnlyFileIsNotRewritten) {
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_THROW(writeText(file, "new"), JobError);
  EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  expectUnchanged();
}

TEST_F(OldFile, FileHeldWithoutSharingIsNeitherReadNorRewritten) {
  {
    testing_support::HeldOpen held(file);
    ASSERT_TRUE(held.holding());
    EXPECT_THROW(readText(file), JobError);
    EXPECT_THROW(writeText(file, "new"), JobError);
  }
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
  // The unprivileged user owns the file and its folder, so only the file's
  // mode keeps it from writing.
  ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  int result = testing_support::runUnprivileged([&] { return failureCode([&] { writeText(file, "new"); }); });
  EXPECT_EQ(result, 0);
  expectUnchanged();
}

TEST_F(OldFile, FullDiskLeavesTheFileAsItWas) {
  int result = testing_support::runWithFileSizeLimit(
      4096, [&] { return failureCode([&] { writeText(file, std::string(100000, 'n')); }); });
  EXPECT_EQ(result, 0);
  expectUnchanged();
}

TEST(TextFile, RewriteKeepsPermissions) {
  TempDir dir;
  fs::path file = dir.path() / "t.txt";
  writeBytes(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  writeText(file, "new\n");
  EXPECT_EQ(readBytes(file), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Opening a FIFO for reading waits for a writer unless told not to: each call
// runs in a child that an alarm ends should it hang.
TEST(TextFile, FifoFailsWithoutWaiting) {
  TempDir dir;
  fs::path fifo = dir.path() / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::function<void()> calls[] = {
      [&] { readText(fifo); },
      [&] { writeText(fifo, "new"); },
      [&] { TextRewrite rewrite(heldFolderOf(fifo), fifo.filename()); },
  };
  for (const auto& call : calls) {
    int result = testing_support::runInChild([&] {
      alarm(10);
      return failureCode(call);
    });
    EXPECT_EQ(result, 0);
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"fifo.txt"});
}

// A file its owner may not write is read-only for root too.
TEST_F(OldFile, ReadOnlyFileIsNotRewrittenEvenByRoot) {
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  EXPECT_THROW(writeText(file, "new"), JobError);
  EXPECT_THROW(TextRewrite rewrite(heldFolderOf(file), file.filename()), JobError);
  expectUnchanged();
}

// The path must still name the file that was read when the new one takes
// its place.
TEST_F(OldFile, FileSwappedDuringTheRewriteIsLeftAlone) {
  const HeldFolder folder = heldFolderOf(file);
  TextRewrite rewrite(folder, file.filename());
  rewrite.readLines([](std::string_view) {});
  rewrite.write("new\n");
  writeBytes(dir.path() / "other", "other");
  fs::rename(dir.path() / "other", file);
  EXPECT_THROW(rewrite.commit(), JobError);
  EXPECT_EQ(readBytes(file), "other");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"t.txt"});
}

#endif

}  // namespace quillmere
