/*
 * Checks findJob against a table of command texts. Each of the six names, alone or surrounded by
 * spaces, tabs, CR and LF, finds its job. The other cases yield nullptr: wrong letter case, two
 * names, a trailing remark, or a name cut short.
 */
#include "job_table.h"

#include <gtest/gtest.h>

#include <string>

#include "jobs.h"

namespace {

// One lookup: a label for the failure trace, the text of the command file, and the job it should
// find.
struct LookupCase {
  const char* what;
  std::string commandText;
  Job expected;  // nullptr: names no job
};

TEST(JobTableTest, LooksUpTheNameWithOnlyBlanksAroundIt) {
  // An empty label continues the group above it. The second group shows that only space, tab, CR
  // and LF count as blanks, so a form feed, a NUL or a byte-order mark leaves the text naming no
  // job.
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
    // Both traces are pushed, so a failure shows the label and the exact text that was looked up.
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(c.commandText);
    EXPECT_EQ(findJob(c.commandText), c.expected);
  }
}

}  // namespace
