/*
 * Loads the built library as the host would and checks its export table. The three status
 * functions must resolve by name and internal helpers must not. On Windows, ordinals 1 to 3 must
 * match those names. Each export must return -1 for a null path.
 */
#include <gtest/gtest.h>

#include "Harrowdene/loaded_library_for_test.h"

namespace harrowdene {

TEST(Exports, TheThreeNamesAreExported) {
  LoadedHarrowdene library;
  for (const char* name : {"DeleteFolder", "KeepColors", "RemoveColors"}) {
    EXPECT_NE(library.byName(name), nullptr) << name;
  }
  // Nothing of the internals leaks under its own name.
  for (const char* name : {"TrimAfterLastNewline", "TruncateAtMarker", "WriteColourBlock"}) {
    EXPECT_EQ(library.byName(name), nullptr) << name;
  }
}

#ifdef _WIN32
TEST(Exports, OrdinalsOneToThreeAreTheNamedExports) {
  LoadedHarrowdene library;
  EXPECT_EQ(library.byOrdinal(1), library.byName("DeleteFolder"));
  EXPECT_EQ(library.byOrdinal(2), library.byName("KeepColors"));
  EXPECT_EQ(library.byOrdinal(3), library.byName("RemoveColors"));
  // An empty ordinal 4 shows the table holds only the three exports.
  EXPECT_EQ(library.byOrdinal(4), nullptr);
}
#endif

TEST(Exports, NullPathTextIsAFailureNotACrash) {
  LoadedHarrowdene library;
  for (const char* name : {"DeleteFolder", "KeepColors", "RemoveColors"}) {
    EXPECT_EQ(library.byName(name)(nullptr), -1.0f) << name;
  }
}

}  // namespace harrowdene
