/*
 * Checks that findJob strips only spaces, tabs, CR and LF around a name and then needs an exact,
 * case-sensitive match, and that consumeCommandFile returns the text and deletes the file but,
 * when it throws, leaves whatever was under the path as it was.
 */
#include "Quillmere/core/command_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Quillmere/core/jobs.h"
#include "test_support/held_open.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace {

// One lookup: a label for the trace, the text given to findJob and the job it must return.
struct LookupCase {
  const char* what;
  std::string commandText;
  Job expected;  // nullptr: names no job
};

TEST(FindJob, LooksUpTheNameWithOnlyBlanksAroundIt) {
  const LookupCase cases[] = {
      {"each name exactly", "VQ_ExportCleanup", &VQ_ExportCleanup},
      {"", "VQ_MayaExport", &VQ_MayaExport},
      {"", "VQ_MayaMultiExport", &VQ_MayaMultiExport},
      {"", "VQ_ObjExport", &VQ_ObjExport},
      {"", "VQ_ObjMultiExport", &VQ_ObjMultiExport},
      {"", "QuillmereCleanup", &QuillmereCleanup},
      {"CR LF after", "VQ_ObjExport\r\n", &VQ_ObjExport},
      {"lone CR after", "VQ_ObjExport\r", &VQ_ObjExport},
      {"spaces and tabs around", " \t VQ_ObjExport\t  ", &VQ_ObjExport},
      {"empty lines around", "\n\n\nVQ_ObjExport\n\n", &VQ_ObjExport},
      {"second line, indented", "\n \t QuillmereCleanup\n", &QuillmereCleanup},

      {"empty", "", nullptr},
      {"blanks only", " \t\n\r\n", nullptr},
      {"lower case", "vq_objexport", nullptr},
      {"upper case", "VQ_OBJEXPORT", nullptr},
      {"two names", "VQ_ObjExport\nVQ_MayaExport", nullptr},
      {"remark after", "VQ_ObjExport #run it", nullptr},
      {"byte-order mark", "\xEF\xBB\xBFVQ_ObjExport", nullptr},
      {"form feed", "VQ_ObjExport\f", nullptr},
      {"NUL", std::string("VQ_ObjExport\0", 13), nullptr},
      {"brackets", "[VQ_ObjExport]", nullptr},
      {"prefix of a name", "VQ_Obj", nullptr},
      {"not in the table", "launchHost", nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Many rows have an empty label, so the text itself is traced as well.
    SCOPED_TRACE(c.commandText);
    EXPECT_EQ(findJob(c.commandText), c.expected);
  }
}

TEST(ConsumeCommandFile, ReadsTheTextAndDeletesTheFile) {
  testing_support::TempDir dir;
  // An empty folder gives no text, and nothing is left behind in it.
  EXPECT_EQ(consumeCommandFile(dir.path()), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  testing_support::writeBytes(dir.path() / "Quillmere.txt", "\r\nVQ_ObjExport\r\n");
  // The CR LF pairs come back as LF, as readText returns them, while the blank lines around the
  // name stay in the text.
  EXPECT_EQ(consumeCommandFile(dir.path()), std::optional<std::string>("\nVQ_ObjExport\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Quillmere.txt"));
}

// What cannot be read as text, or deleted, fails and stays as it was.
TEST(ConsumeCommandFile, WhatCannotBeConsumedStays) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> prepare;
  };
  const Case cases[] = {
      {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
#ifndef _WIN32
      // Western ANSI code pages define every byte.
      {"not valid text",
       [](const std::filesystem::path& file) { testing_support::writeBytes(file, "VQ_ObjExport\xff"); }},
#endif
      {"read-only",
       [](const std::filesystem::path& file) {
         // A read-only file reads fine, so only the deletion can fail.
         testing_support::writeBytes(file, "VQ_ObjExport");
         testing_support::makeReadOnly(file);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path() / "Quillmere.txt";
    c.prepare(file);
    // A folder has no bytes, so only a regular file's content is kept for the comparison.
    const std::string before = std::filesystem::is_regular_file(file) ? testing_support::readBytes(file) : "";
    EXPECT_ANY_THROW(consumeCommandFile(dir.path()));
    // ASSERT, since readBytes below needs the entry to be there.
    ASSERT_TRUE(std::filesystem::exists(file));
    if (std::filesystem::is_regular_file(file)) {
      EXPECT_EQ(testing_support::readBytes(file), before);
    }
  }
}

#ifdef _WIN32
TEST(ConsumeCommandFile, FileHeldByAnotherProgramStays) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir.path() / "Quillmere.txt";
  testing_support::writeBytes(file, "VQ_ObjExport");
  {
    // The holder is released at the end of this block, so the final read sees the file as
    // consumeCommandFile left it.
    testing_support::HeldOpen held(file);
    ASSERT_TRUE(held.holding());
    EXPECT_ANY_THROW(consumeCommandFile(dir.path()));
  }
  EXPECT_EQ(testing_support::readBytes(file), "VQ_ObjExport");
}
#endif

}  // namespace

}  // namespace quillmere
