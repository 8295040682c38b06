// KeepColors and RemoveColors through the loaded library, on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Harrowdene/colour_block.h"
#include "Harrowdene/cutting_steps.h"
#include "Harrowdene/loaded_library_for_test.h"
#include "Harrowdene/test_support/in_chunks.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"
#include "test_support/text_mode.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace harrowdene {

namespace fs = std::filesystem;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

using namespace std::string_literals;

const std::string kFullLine = "#MRGB " + std::string(512, 'f');
const std::string kHead = "\r\n#Quillmere - Vertex Color";  // as the text-mode append writes it

std::string VertexLines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "v 1.0 2.0 3.0\n";
  return lines;
}

class ColourExports : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "model.obj"; }
  float keep(const fs::path& path) const { return library_.call("KeepColors", path.string()); }
  float remove(const fs::path& path) const { return library_.call("RemoveColors", path.string()); }

  testing_support::TempDir dir_;
  LoadedHarrowdene library_;
};

struct BlockCase {
  int vertices;
  std::string afterComment;  // the block's bytes after "#Quillmere - Vertex Color"
};

TEST_F(ColourExports, KeepColorsTrimsTheLastLineAndAppendsTheBlockInTextMode) {
  const std::string eight = "#MRGB ffffffff";
  const BlockCase cases[] = {
      {1, "\r\n\r\n" + eight},
      {63, "\r\n\r\n#MRGB " + std::string(504, 'f')},
      {64, "\r\n" + kFullLine},
      {65, "\r\n" + kFullLine + "\r\n" + eight},
      {128, "\r\n" + kFullLine + "\r\n" + kFullLine},
  };
  for (const BlockCase& c : cases) {
    const std::string kept = "o model\n" + VertexLines(c.vertices) + "usemtl x\n";
    writeBytes(file(), kept + "f 1 2 3");  // the last line has no line end
    EXPECT_EQ(keep(file()), 0.0f) << c.vertices;
    EXPECT_EQ(readBytes(file()), kept + kHead + c.afterComment) << c.vertices;
  }
}

TEST_F(ColourExports, KeepColorsCountsEveryLineFromFirstToLastVertexLine) {
  // vt, vn and comments between vertex lines count; a vertex line at offset 0
  // does not, as no LF precedes it.
  writeBytes(file(), "v 0 0 0\nv 1 1 1\nvt 0 0\n# note\nvn 0 0 1\nv 2 2 2\nf 1 2 3\n");
  EXPECT_EQ(keep(file()), 0.0f);
  EXPECT_EQ(readBytes(file()), "v 0 0 0\nv 1 1 1\nvt 0 0\n# note\nvn 0 0 1\nv 2 2 2\nf 1 2 3\n" + kHead +
                                   "\r\n\r\n#MRGB " + std::string(8 * 5, 'f'));
}

TEST_F(ColourExports, KeepColorsTwiceChangesNothingTheSecondTime) {
  writeBytes(file(), "o model\n" + VertexLines(3) + "f 1 2 3\n");
  ASSERT_EQ(keep(file()), 0.0f);
  const std::string once = readBytes(file());
  EXPECT_EQ(keep(file()), 0.0f);
  EXPECT_EQ(readBytes(file()), once);
}

TEST_F(ColourExports, RemoveColorsGivesBackTheTrimmedFile) {
  const std::string trimmed = "o model\r\n" + VertexLines(70) + "f 1 2 3\r\n";
  writeBytes(file(), trimmed + "f 3 2 1");
  ASSERT_EQ(keep(file()), 0.0f);
  EXPECT_EQ(remove(file()), 0.0f);
  EXPECT_EQ(readBytes(file()), trimmed);
}

// One call on given bytes and what it must leave behind.
struct FileCase {
  const char* what;
  bool keepColors;  // else RemoveColors
  std::string before;
  float status;
  std::string after;
};

std::vector<FileCase> FileCases() {
  const std::string marker = "\n#Quillmere - Vertex Color";
  return {
      {"colour line after a LF", true, "o\n#MRGB ff\nv 1 2 3\nf", 0.0f, "o\n#MRGB ff\nv 1 2 3\nf"},
      {"colour line only at offset 0", true, "#MRGB ff\nv 1 2 3\n", 0.0f,
       "#MRGB ff\nv 1 2 3\n" + kHead + "\r\n\r\n#MRGB ffffffff"},
      {"colour probe after a NUL still counts", true, "o\nv 1\n\0\n#MRGB f\n"s, 0.0f,
       "o\nv 1\n\0\n#MRGB f\n"s},
      {"no vertex line: trimmed only", true, "o\nvt 0 0\nf 1", -1.0f, "o\nvt 0 0\n"},
      {"empty file", true, "", -1.0f, ""},
      {"no LF at all", true, "v 1 2 3", -1.0f, "v 1 2 3"},
      {"NUL before the first LF", true, "o\0\nv 1\n"s, -1.0f, "o\0\nv 1\n"s},
      {"NUL: trim before it, count past it", true, "o\nv 1\n\0x\nv 2\nv 3\n"s, 0.0f,
       "o\nv 1\n" + kHead + "\r\n\r\n#MRGB " + std::string(32, 'f')},
      {"empty file", false, "", 0.0f, ""},
      {"no marker", false, "o\nv 1\n", 0.0f, "o\nv 1\n"},
      {"marker after a NUL", false, "o\n\0"s + marker + "\r\n", 0.0f, "o\n\0"s + marker + "\r\n"},
      {"lines after the block go too", false, "o\r\n\r" + marker + "\r\n\r\n#MRGB ff\r\nf 1 2 3\r\n", 0.0f,
       "o\r\n"},
      {"LF-only file loses its last line end", false, "o\nv 1\n" + marker + "\n\n#MRGB ff", 0.0f, "o\nv 1"},
      {"marker at offset 0", false, marker + "\n#MRGB ff", -1.0f, marker + "\n#MRGB ff"},
      {"marker at offset 1", false, "x" + marker, -1.0f, "x" + marker},
  };
}

TEST_F(ColourExports, StatusAndBytesLeftBehind) {
  for (const FileCase& c : FileCases()) {
    writeBytes(file(), c.before);
    const float status = c.keepColors ? keep(file()) : remove(file());
    const char* op = c.keepColors ? "KeepColors: " : "RemoveColors: ";
    EXPECT_EQ(status, c.status) << op << c.what;
    EXPECT_EQ(readBytes(file()), c.after) << op << c.what;
  }
}

// Every probe, the NUL and the last LF found wherever the reads split them.
TEST_F(ColourExports, AnyBufferSizeGivesTheSameResult) {
  std::vector<FileCase> cases = FileCases();
  const std::string kept = "o model\r\n" + VertexLines(130) + "vt 0 0\nv 1 1 1\nf 1 2 3\r\n";
  cases.push_back(
      {"a block of full lines and a rest", true, kept + "f 3 2 1", 0.0f,
       kept + kHead + "\r\n" + kFullLine + "\r\n" + kFullLine + "\r\n#MRGB " + std::string(8 * 4, 'f')});
  cases.push_back({"that block cut off again", false, kept + kHead + "\r\n" + kFullLine, 0.0f, kept});
  for (std::size_t bufferSize : {1, 2, 3, 5, 25, 26, 27, 64, 1000}) {
    ScanOptions options;
    options.bufferSize = bufferSize;
    for (const FileCase& c : cases) {
      writeBytes(file(), c.before);
      const bool done = c.keepColors ? AddColourBlock(file().string().c_str(), options)
                                     : CutColourBlock(file().string().c_str(), options);
      const char* op = c.keepColors ? "KeepColors: " : "RemoveColors: ";
      EXPECT_EQ(done ? 0.0f : -1.0f, c.status) << op << c.what << ", buffer " << bufferSize;
      EXPECT_EQ(readBytes(file()), c.after) << op << c.what << ", buffer " << bufferSize;
    }
  }
}

TEST_F(ColourExports, NotARegularFileFails) {
  fs::create_directory(dir_.path() / "folder");
  for (const fs::path& path : {dir_.path() / "folder", dir_.path() / "missing.obj", fs::path()}) {
    EXPECT_EQ(keep(path), -1.0f) << path;
    EXPECT_EQ(remove(path), -1.0f) << path;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "missing.obj"));
}

TEST_F(ColourExports, FileHeldOpenByAnotherHandleIsLeftAlone) {
  // A marker to cut but no colour line, so both calls reach their exclusive open.
  const std::string bytes = "o\nv 1 2 3\nf 1\r\n#Quillmere - Vertex Color\r\n";
  writeBytes(file(), bytes);
  {
    testing_support::HeldOpen held(file());
    ASSERT_TRUE(held.holding());
    EXPECT_EQ(keep(file()), -1.0f);
    EXPECT_EQ(remove(file()), -1.0f);
  }
  EXPECT_EQ(readBytes(file()), bytes);
}

#ifndef _WIN32
// The owner's write bit is what the read-only attribute is on Windows: no
// write for anybody, root included (the tests run as root in CI). The colour
// lines are looked for before the file is opened for writing, so a file that
// has them still gives 0, as on Windows. (Wine run as root lets CreateFileA
// write a read-only file, so this holds only for the POSIX code.)
TEST_F(ColourExports, ReadOnlyFileIsLeftAloneByEveryUser) {
  const std::string noColours = "o\nv 1 2 3\nf 1\r\n#Quillmere - Vertex Color\r\n";
  const std::string colours = "o\nv 1 2 3\n#MRGB ff\nf 1";
  for (const std::string& bytes : {noColours, colours}) {
    writeBytes(file(), bytes);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::group_all | fs::perms::others_all);
    EXPECT_EQ(keep(file()), bytes == colours ? 0.0f : -1.0f) << bytes;
    EXPECT_EQ(remove(file()), -1.0f) << bytes;
    EXPECT_EQ(readBytes(file()), bytes);
    fs::permissions(file(), fs::perms::owner_write, fs::perm_options::add);
  }
}
#endif

// A file that would reach the size limit with its block is left as it was,
// not trimmed, so RemoveColors could always take the block off again.
TEST_F(ColourExports, KeepColorsNeverGrowsAFileToTheSizeLimit) {
  const std::string trimmed = "o\n" + VertexLines(70) + "f 1 2 3\n";
  const std::string bytes = trimmed + "f 3 2 1";  // the cut last line counts for nothing
  const std::uint64_t grown = trimmed.size() + ColourBlockSizeOnDisk(70);
  struct {
    std::uint64_t limit;
    bool done;
  } cases[] = {{grown, false}, {grown + 1, true}};
  for (const auto& c : cases) {
    writeBytes(file(), bytes);
    ScanOptions options;
    options.sizeLimit = c.limit;
    EXPECT_EQ(AddColourBlock(file().string().c_str(), options), c.done) << c.limit;
    if (c.done) {
      EXPECT_EQ(fs::file_size(file()), grown);
      EXPECT_EQ(readBytes(file()).substr(0, trimmed.size()), trimmed);
    } else {
      EXPECT_EQ(readBytes(file()), bytes);
    }
  }
  // Without vertex lines no block follows: the trim goes ahead as before.
  writeBytes(file(), "o\nvt 0 0\nf 1");
  ScanOptions tiny;
  tiny.sizeLimit = 1;
  EXPECT_FALSE(AddColourBlock(file().string().c_str(), tiny));
  EXPECT_EQ(readBytes(file()), "o\nvt 0 0\n");
}

TEST_F(ColourExports, FilesOfTwoGibibytesAreRefused) {
  // Sparse, so it costs no disk.
  writeBytes(file(), "o\nv 1 2 3\n");
  const std::uintmax_t size = std::uintmax_t{1} << 31;
  fs::resize_file(file(), size);
  EXPECT_EQ(keep(file()), -1.0f);
  EXPECT_EQ(remove(file()), -1.0f);
  EXPECT_EQ(fs::file_size(file()), size);
}

#ifndef _WIN32
TEST_F(ColourExports, FileWithoutWriteAccessIsLeftAlone) {
  const std::string bytes = "o\nv 1 2 3\nf 1";
  writeBytes(file(), bytes);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  testing_support::openToEveryone(dir_.path());
  const int result = testing_support::runUnprivileged(
      [&] { return keep(file()) == -1.0f && remove(file()) == -1.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file()), bytes);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // they need the address space
// Runs `body` in a forked child that can map at most `extraBytes` more than
// it has now, so large allocations fail there.
int RunWithLittleMemory(unsigned long long extraBytes, const std::function<int()>& body) {
  return testing_support::runInChild([&] {
    unsigned long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max =
        pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + extraBytes;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(96);
    return body();
  });
}

TEST_F(ColourExports, FileLargerThanTheMemoryAtHandIsStreamed) {
  // A sparse file: its NUL bytes are counted past but trimmed away.
  writeBytes(file(), "o\nv 1 2 3\n");
  fs::resize_file(file(), std::uintmax_t{256} << 20);
  const int result = RunWithLittleMemory(16ull << 20, [&] { return keep(file()) == 0.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file()), "o\nv 1 2 3\n" + kHead + "\r\n\r\n#MRGB ffffffff");
}

TEST_F(ColourExports, AllocationFailureIsAFailureNotACrash) {
  // Not even the read buffer can be had.
  writeBytes(file(), "o\nv 1 2 3\nf 1");
  fs::resize_file(file(), std::uintmax_t{4} << 20);
  const std::string bytes = readBytes(file());
  const int result = RunWithLittleMemory(0, [&] { return keep(file()) == -1.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file()), bytes);
}
#endif

// Another process may cut the file short while it is read: a status, never
// SIGBUS (the file is not mapped here), and the file not grown back.
TEST_F(ColourExports, FileCutShortWhileItIsReadGivesAStatus) {
  const std::string head = "o\n" + VertexLines(7) + "f 1 2 3\n";
  const std::string bytes = head + "f 3 2 1\n" + VertexLines(2000) + "f 1\r\n#Quillmere - Vertex Color\r\n";
  const std::size_t kBuffer = 4096;
  const int readsOfTheFirstPass = static_cast<int>((bytes.size() + kBuffer - 1) / kBuffer);
  struct Case {
    const char* what;
    bool keepColors;
    int cutBeforeRead;  // the n-th read after the first, counted over both passes
    float status;
    std::string after;
  } cases[] = {
      {"RemoveColors", false, 1, -1.0f, head},
      // The block counts the 294 lines from the first vertex line to the last
      // in the first read; the trim sees the file as it is by then.
      {"KeepColors, the first pass", true, 1, 0.0f,
       head + testing_support::withCrLf(chunk_test::ColourBlockText(294))},
      {"KeepColors, the trim", true, readsOfTheFirstPass, -1.0f, head},
  };
  for (const Case& c : cases) {
    writeBytes(file(), bytes);
    const int result = testing_support::runInChild([&] {
      int reads = 0;
      ScanOptions options;
      options.bufferSize = kBuffer;
      options.betweenReads = [&] {
        if (++reads == c.cutBeforeRead) fs::resize_file(file(), head.size());
      };
      const std::string path = file().string();
      const bool done =
          c.keepColors ? AddColourBlock(path.c_str(), options) : CutColourBlock(path.c_str(), options);
      return done ? 0 : 1;
    });
    EXPECT_EQ(result, c.status == 0.0f ? 0 : 1) << c.what;
    EXPECT_EQ(readBytes(file()), c.after) << c.what;
  }
}

TEST_F(ColourExports, FullDiskDuringTheAppendFailsAndLeavesTheFileTrimmed) {
  const std::string trimmed = "o\n" + VertexLines(200) + "f 1 2 3\n";
  writeBytes(file(), trimmed + "f 3 2 1");
  // Room for the trimmed file and a little of the block.
  const int result = testing_support::runWithFileSizeLimit(trimmed.size() + 100,
                                                           [&] { return keep(file()) == -1.0f ? 0 : 1; });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readBytes(file()), trimmed);
}
#endif

}  // namespace

}  // namespace harrowdene
