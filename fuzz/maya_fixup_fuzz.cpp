// The Maya ASCII fix-up against its rules read word for word (the one-pass
// ".#QNAN" removal, and the line rule with its three lists of pieces): the
// fix-up of the text handed over in pieces of whole lines, from buffers whose
// sizes the input picks; and the streamed fix-up of a file, at a buffer size
// the first byte picks (from one byte up), against the two whole rewrites
// read word for word.
#include <filesystem>
#include <string>

#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_pieces.h"
#include "test_support/text_mode.h"

namespace quillmere {

namespace {

// Reads the file, removes every ".#QNAN", writes it; reads what was written,
// applies the line rule to each line, writes that.
std::string literalFixFile(std::string_view bytes) {
  std::string first = testing_support::withCrLf(literal::removeQnan(literal::foldLineEnds(bytes)));
  return testing_support::withCrLf(literal::shortenRanges(literal::foldLineEnds(first)));
}

}  // namespace

}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const std::string_view input = fuzz_support::asText(data, size);

  FUZZ_CHECK(fuzz_support::mayaFixInPieces(input, fuzz_support::seedOf(input)) ==
             literal::fixMayaText(input));

  static const std::filesystem::path file = fuzz_support::scratchFile("exported.ma");
  const std::size_t bufferSize = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 64;
  fuzz_support::writeFile(file, input);
  const bool fixed = fuzz_support::outcome([&] { return (fixMayaFile(file, bufferSize), true); }).has_value();
  FUZZ_CHECK(fixed == literal::isValidUtf8(input));
  FUZZ_CHECK(fuzz_support::readFile(file) == (fixed ? literalFixFile(input) : std::string(input)));
  return 0;
}
