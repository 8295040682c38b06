// The OBJ jobs' text work against plain readings: the object name cleaned by
// the very pattern "[^A-Za-z0-9]+", the material lines removed as whole
// lines, and the two jobs' texts put together from these and the literal
// renaming. Each job's work is checked on the whole text, on the text in
// pieces of random sizes, and on a file through the streamed rewrite with a
// random buffer size. The input is a short object name and the file's text.
#include <regex>
#include <string>

#include "fuzz_support.h"
#include "obj_pieces.h"
#include "obj_text.h"
#include "test_support/held_folder_files.h"
#include "test_support/literal_references.h"
#include "text_file.h"
#include "text_mode.h"

namespace quillmere {

namespace {

std::string literalCleanName(const std::string& firstLine) {
  static const std::regex kRun("[^A-Za-z0-9]+");
  const std::size_t hash = firstLine.find('#');
  const std::string raw = hash == std::string::npos ? "" : firstLine.substr(hash + 1);
  return std::regex_replace(raw, kRun, "_");
}

std::string literalRemoveMaterialLines(const std::string& text, const std::string& mtllibLine) {
  std::string kept;
  for (const std::string& line : literal::cutAfterLf(text)) {
    if (line != mtllibLine + "\n") kept += line;
  }
  std::string result;
  for (const std::string& line : literal::cutAfterLf(kept)) {
    if (line != "usemtl defaultMat\n") result += line;
  }
  return result;
}

std::string literalObjExportText(const std::string& fileText) {
  const std::size_t lf = fileText.find('\n');
  const std::string firstLine = fileText.substr(0, lf);
  const std::string rest = lf == std::string::npos ? "" : fileText.substr(lf + 1);
  return literalRemoveMaterialLines(literal::renameGroups(rest, literalCleanName(firstLine)),
                                    "mtllib exported.mtl");
}

std::string literalObjMultiExportText(const std::string& fileText, const std::string& objectName) {
  return literalRemoveMaterialLines(literal::renameGroups(fileText, objectName),
                                    "mtllib " + objectName + ".mtl");
}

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

// The regular expression engine recurses once per character of a run: keep
// the name short enough for the stack.
constexpr std::size_t kLongestFirstLine = 2048;

}  // namespace

}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const fuzz_support::HeadAndRest input = fuzz_support::splitHead(fuzz_support::asText(data, size), 12);
  const std::string objectName(input.head);
  const std::string text(input.rest);
  const std::string firstLine = text.substr(0, text.find('\n'));
  if (firstLine.size() > kLongestFirstLine) return 0;

  FUZZ_CHECK(cleanObjectName(firstLine) == literalCleanName(firstLine));

  const std::string mtllibLine = "mtllib " + objectName + ".mtl";
  std::string removed = text;
  removeMaterialLines(removed, mtllibLine);
  FUZZ_CHECK(removed == literalRemoveMaterialLines(text, mtllibLine));

  const std::uint32_t seed = fuzz_support::seedOf(text);
  const auto single = fuzz_support::outcome([&] { return objExportText(text); });
  const auto singleExpected = fuzz_support::outcome([&] { return literalObjExportText(text); });
  FUZZ_CHECK(single == singleExpected);
  FUZZ_CHECK(fuzz_support::outcome([&] {
               return fuzz_support::inPieces(ObjTextWork::forObjExport(), text, seed);
             }) == singleExpected);

  // The file work reads only valid text; every line end becomes CR LF.
  const bool validText = literal::isValidUtf8(text);
  if (validText) {
    const std::string folded = literal::foldLineEnds(text);
    if (folded.substr(0, folded.find('\n')).size() <= kLongestFirstLine) {
      checkFileWork(
          text, fuzz_support::outcome([&] { return literalObjExportText(folded); }),
          [](const std::filesystem::path& file, std::size_t size) { rewriteObjExportFile(file, size); });
    }
  }

  const auto multi = fuzz_support::outcome([&] { return objMultiExportText(text, objectName); });
  if (objectName.find('\n') != std::string::npos) {
    FUZZ_CHECK(!multi);  // refused: a new group line would be two lines
    FUZZ_CHECK(!fuzz_support::outcome(
        [&] { return fuzz_support::inPieces(ObjTextWork::forObjMultiExport(objectName), text, seed + 1); }));
    return 0;
  }
  const auto multiExpected =
      fuzz_support::outcome([&] { return literalObjMultiExportText(text, objectName); });
  FUZZ_CHECK(multi == multiExpected);
  FUZZ_CHECK(fuzz_support::outcome([&] {
               return fuzz_support::inPieces(ObjTextWork::forObjMultiExport(objectName), text, seed + 1);
             }) == multiExpected);
  if (validText) {
    // A name that is no valid text cannot be written: the job fails.
    checkFileWork(text, fuzz_support::outcome([&]() -> std::string {
                    if (!literal::isValidUtf8(objectName)) throw JobError("cannot be written");
                    return literalObjMultiExportText(literal::foldLineEnds(text), objectName);
                  }),
                  [&](const std::filesystem::path& file, std::size_t size) {
                    rewriteObjMultiExportFile(file, objectName, size);
                  });
  }
  return 0;
}
