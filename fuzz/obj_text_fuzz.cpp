// The OBJ jobs' text work against plain readings: the object name cleaned by
// the very pattern "[^A-Za-z0-9]+", the material lines removed as whole
// lines, and the two jobs' texts put together from these and the literal
// renaming. The input is a short object name and the file's text.
#include <regex>
#include <string>

#include "fuzz_support.h"
#include "obj_text.h"
#include "testdata/literal_references.h"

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
  return literalRemoveMaterialLines(literal::renameGroups(rest, literalCleanName(firstLine)), "mtllib exported.mtl");
}

std::string literalObjMultiExportText(const std::string& fileText, const std::string& objectName) {
  return literalRemoveMaterialLines(literal::renameGroups(fileText, objectName), "mtllib " + objectName + ".mtl");
}

// The regular expression engine recurses once per character of a run: keep
// the name short enough for the stack.
constexpr std::size_t kLongestFirstLine = 2048;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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

  const auto single = fuzz_support::outcome([&] { return objExportText(text); });
  const auto singleExpected = fuzz_support::outcome([&] { return literalObjExportText(text); });
  FUZZ_CHECK(single.has_value() == singleExpected.has_value());
  if (single) FUZZ_CHECK(*single == *singleExpected);

  const auto multi = fuzz_support::outcome([&] { return objMultiExportText(text, objectName); });
  if (objectName.find('\n') != std::string::npos) {
    FUZZ_CHECK(!multi);  // refused: a new group line would be two lines
    return 0;
  }
  const auto multiExpected = fuzz_support::outcome([&] { return literalObjMultiExportText(text, objectName); });
  FUZZ_CHECK(multi.has_value() == multiExpected.has_value());
  if (multi) FUZZ_CHECK(*multi == *multiExpected);
  return 0;
}
