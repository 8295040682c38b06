/*
 * Checks that the two passes of ObjTextWork give the same text as the literal reference functions,
 * whatever the size of the pieces the text arrives in. Each case is fed through buffers from one
 * byte up to kTextBufferSize. Each case is also checked against the literal reference, so the
 * reference and the hand-made expectations agree. cleanObjectName is checked against a table. Both
 * file jobs are run on a temporary file, which must keep its content when a job fails.
 */
#include "Quillmere/core/obj_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "Quillmere/core/test_support/text_in_pieces.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace {

// One hand-made case: a label for failure messages, the input text, the object name, and the text
// expected back. The object name is empty for the VQ_ObjExport cases, where the first line gives
// the name.
struct RenameCase {
  const char* label;
  std::string text;
  std::string objectName;
  std::string expected;
};

// The buffer sizes a text is read through: from one byte, so that every
// line arrives on its own, to the jobs' own, so that it arrives whole.
constexpr std::size_t kBufferSizes[] = {1, 2, 5, 64, kTextBufferSize};

// Both passes of `work` over `text` read through buffers of up to `largest` bytes.
std::string inPieces(ObjTextWork work, std::string_view text, std::size_t largest) {
  // The seed comes from the text's size and the largest buffer, so each text and size splits into
  // the same pieces on every run and a failure can be repeated.
  std::mt19937 random(static_cast<std::mt19937::result_type>(text.size() + largest));
  return text_test::objTextInPieces(std::move(work), text, random, largest);
}

// The work of VQ_ObjMultiExport; the texts these tests rename hold no
// material line, so it is the renaming alone.
std::string renamed(std::string_view text, std::string_view objectName, std::size_t largest) {
  // The material lines this job leaves out are "mtllib <name>.mtl" and "usemtl defaultMat", so on
  // these texts only the renaming shows.
  return inPieces(ObjTextWork::forObjMultiExport(objectName), text, largest);
}

}  // namespace

TEST(RenameGroups, HandMadeTexts) {
  // Distinct group lines are numbered in the order they first appear; a lone one gets no number.
  // The expectations follow replacement done step by step over the whole text: "g a\ng C_1\n"
  // first becomes "g C_1\ng C_1\n", then both lines match the second step and become "g C_2".
  // After "g", any Unicode white space, CR included, counts as the blank; U+0080, U+001B and zero
  // width space do not.
  const RenameCase cases[] = {
      {"one group line has no number", "v 1\ng a\nf 1\n", "Cube", "v 1\ng Cube\nf 1\n"},
      {"several are numbered in order", "g a\nv 1\ng b\n", "Cube", "g Cube_1\nv 1\ng Cube_2\n"},
      {"identical lines take the first number", "g a\ng b\ng a\n", "C", "g C_1\ng C_2\ng C_1\n"},
      {"all identical still counts them", "g a\ng a\n", "C", "g C_1\ng C_1\n"},
      {"several names become one", "g a b c\n", "C", "g C\n"},
      {"empty object name", "g a\ng b\n", "", "g _1\ng _2\n"},
      {"empty object name, one group", "g a\n", "", "g \n"},
      {"g alone is no group line", "g\ng a\n", "C", "g\ng C\n"},
      {"g and a blank is one", "g \ng a\n", "C", "g C_1\ng C_2\n"},
      {"g and a letter is none", "gx a\ng a\n", "C", "gx a\ng C\n"},
      {"g and a digit is none", "g1 a\ng a\n", "C", "g1 a\ng C\n"},
      {"tab", "g\ta\n", "C", "g C\n"},
      {"vertical tab and form feed", "g\va\ng\fb\n", "C", "g C_1\ng C_2\n"},
      {"U+001C..U+001F",
       "g\x1c"
       "a\ng\x1f"
       "b\n",
       "C", "g C_1\ng C_2\n"},
      {"no-break space",
       "g\xc2\xa0"
       "a\n",
       "C", "g C\n"},
      {"next line U+0085",
       "g\xc2\x85"
       "a\n",
       "C", "g C\n"},
      {"em space",
       "g\xe2\x80\x83"
       "a\n",
       "C", "g C\n"},
      {"ideographic space",
       "g\xe3\x80\x80"
       "a\n",
       "C", "g C\n"},
      {"ogham space mark",
       "g\xe1\x9a\x80"
       "a\n",
       "C", "g C\n"},
      {"U+0080 is no white space",
       "g\xc2\x80"
       "a\ng a\n",
       "C",
       "g\xc2\x80"
       "a\ng C\n"},
      {"zero width space is none",
       "g\xe2\x80\x8b"
       "a\ng a\n",
       "C",
       "g\xe2\x80\x8b"
       "a\ng C\n"},
      {"U+001B is none",
       "g\x1b"
       "a\ng a\n",
       "C",
       "g\x1b"
       "a\ng C\n"},
      {"last text without LF is no line", "g a\ng b", "C", "g C\ng b"},
      {"end of a longer line goes too", "# g a\ng a\nv 1\n", "C", "# g C\ng C\nv 1\n"},
      {"group line ending in an earlier one", "g a\ng x g a\n", "C", "g C_1\ng x g C_1\n"},
      {"group line ending in a later one", "g x g a\ng a\n", "C", "g C_1\ng C_2\n"},
      {"later group line equal to a made one", "g a\ng C_1\n", "C", "g C_2\ng C_2\n"},
      {"made line renamed twice", "g a\ng C_1\ng C_2\n", "C", "g C_3\ng C_3\ng C_3\n"},
      {"object name holding g and a blank", "g x\ng b_1\n", "a g b", "g a g a g b_2\ng a g b_2\n"},
      {"braces mean nothing", "g a\n", "part{1}", "g part{1}\n"},
      {"CR counts as white space", "g\r\n", "C", "g C\n"},
  };
  for (const RenameCase& c : cases) {
    // Checking the reference too makes sure it agrees with these hand-made results before it
    // serves as the expectation in the later tests.
    EXPECT_EQ(literal::renameGroups(c.text, c.objectName), c.expected) << c.label << " (literal)";
    for (std::size_t largest : kBufferSizes) {
      EXPECT_EQ(renamed(c.text, c.objectName, largest), c.expected)
          << c.label << " (buffers up to " << largest << ")";
    }
  }
}

// Texts where steps follow each other on one line: a group line equal to
// the new line of an earlier one, a longer one ending in it, an object name
// holding "g" and a blank, so that a later step matches inside the name or
// reaches back into the line's unchanged start.
TEST(RenameGroups, StepsThatActOnLinesEarlierStepsMade) {
  // Chained steps are hard to work out by hand, so the expected text comes from
  // literal::renameGroups rather than being written out.
  const std::pair<std::string, std::string> cases[] = {
      {"g a\ng C_1\ng C_2\ng C_3\n", "C"},
      {"g a\ng C_1\ng C_1\ng b\ng C_3\ng C_4\n", "C"},
      {"x g a\ng q g C_1\ng C_2\ng x g C_3\nv g q g a\ng a\n", "C"},
      {"g x g a\ng x g C_1\ng C_2\ng x g C_3\n", "C"},
      {"g q g a\ng q g C_1\ng C_2\ng q g C_3\ng q g q g a\n", "C"},
      {"g a\ng b_1\ng b_2\ng a g b_3\ng g b_1\n", "a g b"},
      {"g u\ng b_1\ng a g b_2\ng a g a g b_2\ng b_3\ng b_6\n", "a g b"},
      {"g z\ng \tg C_1\ng C_2\n# \tg C_1\n", "C"},
      {"g g g g g a\ng a\ng g C_2\ng g C_3\ng g C_4\ng g C_5\n", "C"},
  };
  for (const auto& [text, name] : cases) {
    const std::string expected = literal::renameGroups(text, name);
    for (std::size_t largest : kBufferSizes) EXPECT_EQ(renamed(text, name, largest), expected) << text;
  }
}

TEST(RenameGroups, FailsWithoutGroupLine) {
  // Each text has no group line: empty, no "g", "g a" without an LF (so no line), a bare "g", or
  // "gg".
  for (const char* text : {"", "v 1\nf 1 2 3\n", "g a", "v 1\ng a", "g\n", "gg a\n", "\n\n"}) {
    for (std::size_t largest : kBufferSizes) EXPECT_THROW(renamed(text, "C", largest), JobError) << text;
  }
  // A name that would split the new group line in two (possible only where
  // file names may hold an LF) is refused rather than renamed wrongly.
  EXPECT_THROW(renamed("g a\n", "a\nb", 1), JobError);
}

// Random texts from a few tokens, so that group lines, lines made by earlier
// steps and longer lines ending in either turn up often.
TEST(RenameGroups, MatchesLiteralReplacementOnRandomTexts) {
  // "g N_" and "g " make lines that equal or end in earlier new group lines. "\xc2\xa0" is a
  // non-ASCII blank.
  const std::vector<std::string> tokens = {"g", " ", "N",  "_",        "1",    "2", "3",
                                           "x", "#", "\t", "\xc2\xa0", "g N_", "g "};
  // These names hold "g", a blank, a CR, or the text of a new group line, so later steps can match
  // inside a name that was already put in.
  const std::vector<std::string> names = {"N", "", "g N", "N g", "x g N_1", "g", "N_1\rg"};
  // A fixed seed gives the same 20000 texts on every run.
  std::mt19937 random(20240611);
  int compared = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // One to eight lines, about half of them starting with "g ".
    int lines = 1 + static_cast<int>(random() % 8);
    for (int l = 0; l < lines; ++l) {
      if (random() % 2) {
        text += "g ";
      }
      int length = static_cast<int>(random() % 5);
      for (int t = 0; t < length; ++t) text += tokens[random() % tokens.size()];
      // Only the last line may lack its LF, in about one case in four.
      if (l + 1 < lines || random() % 4) text += "\n";
    }
    const std::string& name = names[random() % names.size()];
    // Buffers of one to six bytes cut most lines across pieces.
    const std::size_t largest = 1 + random() % 6;
    std::string expected;
    try {
      expected = literal::objMultiExportText(text, name);
    } catch (const JobError&) {
      EXPECT_THROW(renamed(text, name, largest), JobError) << text;
      continue;
    }
    ASSERT_EQ(renamed(text, name, largest), expected)
        << "text: [" << text << "] name: [" << name << "] buffers up to " << largest;
    ++compared;
  }
  // Makes sure most rounds compared actual output rather than both sides failing.
  EXPECT_GT(compared, 10000);
}

TEST(CleanObjectName, RunsOfOtherCharactersBecomeOneUnderscore) {
  // "# Cube" gives "_Cube" because the blank after the "#" is a run of its own. In "head#my
  // cube#2" only the text after the first "#" counts. A multi-byte UTF-8 letter is one run, so "ü"
  // becomes a single "_".
  const std::pair<const char*, const char*> cases[] = {
      {"# Cube", "_Cube"},
      {"#Cube", "Cube"},
      {"#Cube ", "Cube_"},
      {"Cube", ""},
      {"#", ""},
      {"", ""},
      {"head#my  cube#2", "my_cube_2"},
      {"#a__b", "a_b"},
      {"#a_-b", "a_b"},
      {"#W\xc3\xbcrfel", "W_rfel"},
      {"#\xe7\xab\x8b\xe6\x96\xb9", "_"},
      {"#Cube.001", "Cube_001"},
  };
  for (const auto& [line, name] : cases) {
    EXPECT_EQ(cleanObjectName(line), name) << line;
    EXPECT_EQ(literal::cleanObjectName(line), name) << line << " (literal)";
  }
}

// The material lines as VQ_ObjExport removes them, after a first line that
// names the object and a group line that it needs.
TEST(ObjExportText, RemovesOnlyWholeMaterialLinesThatMatchExactly) {
  const std::pair<std::string, std::string> cases[] = {
      {"mtllib exported.mtl\nv 1\nusemtl defaultMat\nf 1\n", "v 1\nf 1\n"},
      {"usemtl defaultMat\nusemtl defaultMat\nmtllib exported.mtl\n", ""},
      {"v 1\nusemtl defaultMat", "v 1\nusemtl defaultMat"},
      {"v 1\nmtllib exported.mtl", "v 1\nmtllib exported.mtl"},
      {"mtllib other.mtl\nusemtl red\n#usemtl defaultMat\n",
       "mtllib other.mtl\nusemtl red\n#usemtl defaultMat\n"},
      {"mtllib exported.mtl \nusemtl defaultmat\n", "mtllib exported.mtl \nusemtl defaultmat\n"},
      {"\nusemtl defaultMat\n\n", "\n\n"},
  };
  for (const auto& [before, after] : cases) {
    // The first line names the object "C" and is dropped. The group line is needed to avoid
    // JobError, and it comes out as "g C".
    const std::string text = "#C\ng a\n" + before;
    const std::string expected = "g C\n" + after;
    EXPECT_EQ(literal::objExportText(text), expected) << before << " (literal)";
    for (std::size_t largest : kBufferSizes) {
      EXPECT_EQ(inPieces(ObjTextWork::forObjExport(), text, largest), expected) << before << ", " << largest;
    }
  }
}

// "# from #Cube 1" gives "_from_Cube_1" from the text after the first "#". "g a#Box" is dropped as
// the first line and names the object, leaving only "g b" to become "g Box".
TEST(ObjExportText, DropsFirstLineNamesAfterItAndStripsMaterials) {
  const RenameCase cases[] = {
      {"first line names the object", "# from #Cube 1\nmtllib exported.mtl\ng a\nusemtl defaultMat\nf 1\n",
       "", "g _from_Cube_1\nf 1\n"},
      {"first line is dropped even as a group line", "g a#Box\ng b\n", "", "g Box\n"},
      {"first line without #: empty name", "Cube\ng a\ng b\n", "", "g _1\ng _2\n"},
      {"material lines at the end without LF stay", "#C\ng a\nmtllib exported.mtl", "",
       "g C\nmtllib exported.mtl"},
      {"other material lines stay", "#C\nmtllib other.mtl\nusemtl red\ng a\n", "",
       "mtllib other.mtl\nusemtl red\ng C\n"},
  };
  for (const RenameCase& c : cases) {
    EXPECT_EQ(literal::objExportText(c.text), c.expected) << c.label << " (literal)";
    for (std::size_t largest : kBufferSizes) {
      EXPECT_EQ(inPieces(ObjTextWork::forObjExport(), c.text, largest), c.expected)
          << c.label << ", " << largest;
    }
  }
  // Each fails. Once the first line is dropped, no group line remains, or the only one lacks its
  // LF, or there is no text.
  for (const char* text : {"g a\n", "#C g a\n", "#C\ng a", ""}) {
    for (std::size_t largest : kBufferSizes) {
      EXPECT_THROW(inPieces(ObjTextWork::forObjExport(), text, largest), JobError) << text;
    }
  }
}

TEST(ObjMultiExportText, KeepsFirstLineAndRemovesTheObjectsOwnMaterialLine) {
  const RenameCase cases[] = {
      {"first line takes part", "g a\nmtllib Cube.mtl\nusemtl defaultMat\n", "Cube", "g Cube\n"},
      {"case and extra text count", "mtllib cube.mtl\nmtllib Cube.mtl \n#mtllib Cube.mtl\ng a\n", "Cube",
       "mtllib cube.mtl\nmtllib Cube.mtl \n#mtllib Cube.mtl\ng Cube\n"},
      {"another object's material stays", "mtllib Cube.001.mtl\ng a\n", "Cube",
       "mtllib Cube.001.mtl\ng Cube\n"},
      {"empty name", "mtllib .mtl\ng a\ng b\n", "", "g _1\ng _2\n"},
      {"name with blank and braces", "mtllib my {0}.mtl\ng a\n", "my {0}", "g my {0}\n"},
  };
  for (const RenameCase& c : cases) {
    EXPECT_EQ(literal::objMultiExportText(c.text, c.objectName), c.expected) << c.label << " (literal)";
    for (std::size_t largest : kBufferSizes) {
      EXPECT_EQ(inPieces(ObjTextWork::forObjMultiExport(c.objectName), c.text, largest), c.expected)
          << c.label << ", " << largest;
    }
  }
}

TEST(ObjTextFiles, BothJobsFileWorkAtEveryBufferSize) {
  testing_support::TempDir temp;
  const std::filesystem::path file = temp.path() / "exported.obj";
  // CRLF lines end in CR. The three distinct group lines here are "g a", "g b" and "g C_1".
  const std::string text =
      "export #Cube\r\nmtllib exported.mtl\r\ng a\r\nv 1 2 3\r\nusemtl defaultMat\r\ng b\r\n"
      "# g a\r\ng C_1\r\nmtllib Cube.mtl\r\nf 1 2 3";
  // Sizes from one byte to 1 MiB read the file split into many pieces or whole. The file is
  // written afresh before each job, since each job replaces it.
  for (size_t bufferSize : {1, 2, 3, 7, 64, 1 << 20}) {
    SCOPED_TRACE(bufferSize);
    testing_support::writeBytes(file, text);
    rewriteObjExportFile(file, bufferSize);
    EXPECT_EQ(testing_support::readBytes(file),
              "g Cube_1\r\nv 1 2 3\r\ng Cube_2\r\n# g Cube_1\r\ng Cube_3\r\nmtllib Cube.mtl\r\nf 1 2 3");
    testing_support::writeBytes(file, text);
    // With name "C", "g a" becomes C_1 and "g b" becomes C_2. Then "g C_1" becomes C_3, which also
    // takes every line already made C_1, "# g" included.
    rewriteObjMultiExportFile(file, "C", bufferSize);
    EXPECT_EQ(testing_support::readBytes(file),
              "export #Cube\r\nmtllib exported.mtl\r\ng C_3\r\nv 1 2 3\r\ng C_2\r\n# g C_3\r\n"
              "g C_3\r\nmtllib Cube.mtl\r\nf 1 2 3");
    // The only group line is the last text, which has no LF, so the job finds none and must leave
    // the file's bytes as they were.
    const std::string none = "#C\r\nv 1\r\ng a";
    testing_support::writeBytes(file, none);
    EXPECT_THROW(rewriteObjExportFile(file, bufferSize), JobError);
    EXPECT_EQ(testing_support::readBytes(file), none);
  }
}

}  // namespace quillmere
