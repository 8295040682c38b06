// The OBJ jobs' text work against plain readings: the object name with each
// run of characters other than A-Z, a-z and 0-9 replaced, the material lines
// removed as whole lines, and the two jobs' texts put together from these and the literal
// renaming. Each job's work is checked on the text handed over in pieces of
// whole lines from buffers of random sizes, and on a file through the
// streamed rewrite with a random buffer size. The input is a short object
// name and the file's text.
#include <string>

#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "Quillmere/core/text_file.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/text_pieces.h"
#include "test_support/text_mode.h"

namespace quillmere {

namespace {

// One job's file work on `bytes` written to a file, against `expected` (the
// literal result on the folded text, or nothing when the job must fail and
// leave the file as it was).
template <class FileWork>
void checkFileWork(const std::string& bytes, const std::optional<std::string>& expected, FileWork work) {
  static const std::filesystem::path file = fuzz_support::scratchFile("obj_text.obj");
  fuzz_support::writeFile(file, bytes);
  const std::size_t bufferSize = 1 + fuzz_support::seedOf(bytes) % 37;
  const bool done = fuzz_support::outcome([&] {
                      work(file, bufferSize);
                      return true;
                    }).has_value();
  FUZZ_CHECK(done == expected.has_value());
  FUZZ_CHECK(fuzz_support::readFile(file) == (done ? testing_support::withCrLf(*expected) : bytes));
}

}  // namespace

}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const fuzz_support::HeadAndRest input = fuzz_support::splitHead(fuzz_support::asText(data, size), 12);
  const std::string objectName(input.head);
  const std::string text(input.rest);
  const std::string firstLine = text.substr(0, text.find('\n'));

  FUZZ_CHECK(cleanObjectName(firstLine) == literal::cleanObjectName(firstLine));

  const std::uint32_t seed = fuzz_support::seedOf(text);
  const auto singleExpected = fuzz_support::outcome([&] { return literal::objExportText(text); });
  FUZZ_CHECK(fuzz_support::outcome([&] {
               return fuzz_support::inPieces(ObjTextWork::forObjExport(), text, seed);
             }) == singleExpected);

  // The file work reads only valid text; every line end becomes CR LF.
  const bool validText = literal::isValidUtf8(text);
  if (validText) {
    const std::string folded = literal::foldLineEnds(text);
    checkFileWork(
        text, fuzz_support::outcome([&] { return literal::objExportText(folded); }),
        [](const std::filesystem::path& file, std::size_t size) { rewriteObjExportFile(file, size); });
  }

  const auto multi = fuzz_support::outcome(
      [&] { return fuzz_support::inPieces(ObjTextWork::forObjMultiExport(objectName), text, seed + 1); });
  if (objectName.find('\n') != std::string::npos) {
    FUZZ_CHECK(!multi);  // refused: a new group line would be two lines
    return 0;
  }
  FUZZ_CHECK(multi == fuzz_support::outcome([&] { return literal::objMultiExportText(text, objectName); }));
  if (validText) {
    // A name that is no valid text cannot be written: the job fails.
    checkFileWork(text, fuzz_support::outcome([&]() -> std::string {
                    if (!literal::isValidUtf8(objectName)) throw JobError("cannot be written");
                    return literal::objMultiExportText(literal::foldLineEnds(text), objectName);
                  }),
                  [&](const std::filesystem::path& file, std::size_t size) {
                    rewriteObjMultiExportFile(file, objectName, size);
                  });
  }
  return 0;
}
