// The group renaming against the literal sequential replacement: the same
// bytes, or both fail, on the whole text and on the text in pieces of random
// sizes. The input is a short object name and the text.
#include <string>

#include "fuzz_support.h"
#include "obj_pieces.h"
#include "obj_text.h"
#include "test_support/literal_references.h"

namespace quillmere {}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const fuzz_support::HeadAndRest input = fuzz_support::splitHead(fuzz_support::asText(data, size), 12);
  const std::string objectName(input.head);
  const std::string_view text = input.rest;

  // Where the group line is recognised must agree on its own too, since
  // the whole rule hangs on it.
  for (std::size_t g = text.find('g'); g != std::string_view::npos; g = text.find('g', g + 1)) {
    const std::string_view rest = text.substr(g);
    const auto second = literal::decodeFirst(rest.substr(1));
    FUZZ_CHECK(startsLikeGroupLine(rest) == (second && literal::isGroupNameSeparator(second->codePoint)));
  }

  const auto renamed = fuzz_support::outcome([&] { return renameGroups(std::string(text), objectName); });
  const auto streamed = fuzz_support::outcome([&] {
    return fuzz_support::inPieces(ObjTextWork::renamingOnly(objectName), text, fuzz_support::seedOf(text));
  });
  FUZZ_CHECK(streamed == renamed);
  if (objectName.find('\n') != std::string::npos) {
    // Refused: a new group line would be two lines.
    FUZZ_CHECK(!renamed);
    return 0;
  }
  const auto expected =
      fuzz_support::outcome([&] { return literal::renameGroups(std::string(text), objectName); });
  FUZZ_CHECK(renamed.has_value() == expected.has_value());
  if (renamed) FUZZ_CHECK(*renamed == *expected);
  return 0;
}
