// The group renaming against the literal sequential replacement: the same
// bytes, or both fail, on the text handed over in pieces of whole lines from
// buffers of random sizes, as VQ_ObjMultiExport renames it. The input is a
// short object name and the text.
#include <string>

#include "Quillmere/core/group_renaming.h"
#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_pieces.h"

namespace quillmere {}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const fuzz_support::HeadAndRest input = fuzz_support::splitHead(fuzz_support::asText(data, size), 12);
  const std::string objectName(input.head);
  const std::string_view text = input.rest;

  // Where the group line is recognised must agree on its own too, since
  // the whole rule hangs on it.
  for (std::size_t g = text.find('g'); g != std::string_view::npos; g = text.find('g', g + 1)) {
    const std::string_view rest = text.substr(g + 1);
    const auto second = literal::decodeFirst(rest);
    FUZZ_CHECK(startsWithWhiteSpace(rest) == (second && literal::isGroupNameSeparator(second->codePoint)));
  }

  const auto renamed = fuzz_support::outcome([&] {
    return fuzz_support::inPieces(ObjTextWork::forObjMultiExport(objectName), text,
                                  fuzz_support::seedOf(text));
  });
  if (objectName.find('\n') != std::string::npos) {
    // Refused: a new group line would be two lines.
    FUZZ_CHECK(!renamed);
    return 0;
  }
  // The job also drops its material lines, which the renaming never makes.
  const auto expected = fuzz_support::outcome(
      [&] { return literal::objMultiExportText(std::string(text), std::string(objectName)); });
  FUZZ_CHECK(renamed.has_value() == expected.has_value());
  if (renamed) FUZZ_CHECK(*renamed == *expected);
  return 0;
}
