// The text decoding and the job lookup of the command file against plain
// readings: bytes that are not strict UTF-8 are refused and leave the file
// as it was, valid ones come back with every CR LF and lone CR as LF and
// nothing else changed; a text written goes to disk with CR LF line ends, or
// is refused whole; and the lookup names a job only for its exact name with
// spaces, tabs and line ends around it. Files are read and written through a
// buffer whose size the first byte picks, from one byte up.
#include <string>

#include "Quillmere/core/command_file.h"
#include "Quillmere/core/jobs.h"
#include "Quillmere/core/platform/text_codec.h"
#include "Quillmere/core/test_support/held_folder_files.h"
#include "Quillmere/core/test_support/literal_references.h"
#include "Quillmere/core/text_file.h"
#include "fuzz/fuzz_support.h"
#include "test_support/text_mode.h"

namespace quillmere {

namespace {

Job literalFindJob(std::string_view text) {
  static const struct {
    const char* name;
    Job job;
  } kJobs[] = {{"VQ_ExportCleanup", &VQ_ExportCleanup},     {"VQ_MayaExport", &VQ_MayaExport},
               {"VQ_MayaMultiExport", &VQ_MayaMultiExport}, {"VQ_ObjExport", &VQ_ObjExport},
               {"VQ_ObjMultiExport", &VQ_ObjMultiExport},   {"QuillmereCleanup", &QuillmereCleanup}};
  const std::string_view around = " \t\r\n";
  const std::size_t first = text.find_first_not_of(around);
  if (first == std::string_view::npos) return nullptr;
  const std::string_view name = text.substr(first, text.find_last_not_of(around) + 1 - first);
  for (const auto& entry : kJobs) {
    if (name == entry.name) return entry.job;
  }
  return nullptr;
}
}  // namespace

}  // namespace quillmere

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  static const std::filesystem::path file = fuzz_support::scratchFile("command.txt");
  const std::string_view bytes = fuzz_support::asText(data, size);
  const bool valid = literal::isValidUtf8(bytes);

  const std::size_t bufferSize = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 64;
  std::string converted;
  const auto decoded =
      fuzz_support::outcome([&] { return std::string(decodeDefaultText(bytes, converted)); });
  FUZZ_CHECK(decoded.has_value() == valid);
  if (decoded) FUZZ_CHECK(*decoded == bytes);
  std::string unused;
  const auto encoded = fuzz_support::outcome([&] { return std::string(encodeDefaultText(bytes, unused)); });
  FUZZ_CHECK(encoded.has_value() == valid);
  if (encoded) FUZZ_CHECK(*encoded == bytes);

  // The command file read as the start-up reads it.
  fuzz_support::writeFile(file, bytes);
  const auto text = fuzz_support::outcome([&] { return readText(file, bufferSize); });
  FUZZ_CHECK(text.has_value() == valid);
  FUZZ_CHECK(fuzz_support::readFile(file) == bytes);
  if (text) FUZZ_CHECK(*text == literal::foldLineEnds(bytes));
  FUZZ_CHECK(findJob(text ? *text : bytes) == literalFindJob(text ? *text : bytes));

  // The same bytes as a text to write over a file that holds something else.
  const std::string previous = "previous\r\n";
  fuzz_support::writeFile(file, previous);
  const bool written =
      fuzz_support::outcome([&] { return (writeText(file, bytes, bufferSize), true); }).has_value();
  FUZZ_CHECK(written == valid);
  FUZZ_CHECK(fuzz_support::readFile(file) == (written ? testing_support::withCrLf(bytes) : previous));
  return 0;
}
