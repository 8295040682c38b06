// The Maya ASCII fix-up against its rules read word for word: the one-pass
// ".#QNAN" removal, and the line rule with its three lists of pieces; and the
// streamed fix-up of a file, at a buffer size the first byte picks (from one
// byte up), against the two whole rewrites read word for word.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "maya_fixup.h"
#include "test_support/held_folder_files.h"
#include "test_support/literal_references.h"
#include "text_mode.h"

namespace quillmere {

namespace {

std::string literalRemoveQnan(std::string_view text) {
  const std::string_view marker = ".#QNAN";
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, marker.size()) == marker) {
      i += marker.size();
    } else {
      kept += text[i++];
    }
  }
  return kept;
}

// `text` cut at every `at`; pieces may be empty, a text without it is one.
std::vector<std::string> cutAt(std::string_view text, char at) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == at) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

std::string literalLineRule(const std::string& line) {
  if (line.find("setAttr") == std::string::npos || line.find(':') == std::string::npos) return line;
  std::vector<std::string> split = cutAt(line, ':');
  std::vector<std::string> id1 = cutAt(split[0], '[');
  std::vector<std::string> id2 = cutAt(split[1], ']');
  if (id1.size() == 1 || id2.size() == 1) return line;
  if (id1[1] != id2[0]) return line;
  // The "]" that ends id2's first piece, and all of the line after it.
  std::size_t close = split[0].size() + 1 + id2[0].size();
  return split[0] + "]" + line.substr(close + 1);
}

// Reads the file, removes every ".#QNAN", writes it; reads what was written,
// applies the line rule to each line, writes that.
std::string literalFixFile(std::string_view bytes) {
  std::string first = testing_support::withCrLf(literalRemoveQnan(literal::foldLineEnds(bytes)));
  std::string second;
  for (const std::string& line : literal::cutAfterLf(literal::foldLineEnds(first)))
    second += literalLineRule(line);
  return testing_support::withCrLf(second);
}

}  // namespace

}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const std::string_view input = fuzz_support::asText(data, size);

  std::string removed(input);
  removeQnan(removed);
  FUZZ_CHECK(removed == literalRemoveQnan(input));

  std::string expected;
  for (const std::string& line : literal::cutAfterLf(input)) {
    std::string written = literalLineRule(line);
    FUZZ_CHECK(lineRule(line) == written);
    expected += written;
  }
  std::string shortened(input);
  shortenRanges(shortened);
  FUZZ_CHECK(shortened == expected);

  static const std::filesystem::path file = fuzz_support::scratchFile("exported.ma");
  const std::size_t bufferSize = input.empty() ? 1 : 1 + static_cast<unsigned char>(input[0]) % 64;
  fuzz_support::writeFile(file, input);
  const bool fixed = fuzz_support::outcome([&] { return (fixMayaFile(file, bufferSize), true); }).has_value();
  FUZZ_CHECK(fixed == literal::isValidUtf8(input));
  FUZZ_CHECK(fuzz_support::readFile(file) == (fixed ? literalFixFile(input) : std::string(input)));
  return 0;
}
