// KeepColors and RemoveColors on a real file against a byte-level model of
// both operations: every status and every byte of the file after each call.
// In particular a KeepColors followed by a RemoveColors gives back exactly
// the trimmed bytes of a file that held no colour block marker before. The
// file is read through a buffer whose size the input picks, down to one byte.
#include <string>

#include "Harrowdene/cutting_steps.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/literal_colour_block.h"
#include "test_support/text_mode.h"

namespace harrowdene {

namespace {

struct Result {
  float status;
  std::string file;
};

std::string trimmed(const std::string& bytes) { return bytes.substr(0, *literal::trimPosition(bytes)); }

Result modelKeepColors(const std::string& bytes) {
  if (literal::first(bytes, "\n#MRGB")) return {0, bytes};
  if (!literal::trimPosition(bytes)) return {-1, bytes};
  const std::optional<std::uint64_t> span = literal::vertexLineSpan(bytes);
  if (!span) return {-1, trimmed(bytes)};
  return {
      0, trimmed(bytes) + testing_support::withCrLf(literal::colourBlock(static_cast<std::uint32_t>(*span)))};
}

Result modelRemoveColors(const std::string& bytes) {
  const std::optional<std::size_t> marker =
      literal::first(literal::searchRange(bytes), literal::kColourBlockMarker);
  if (!marker) return {0, bytes};
  if (*marker <= 1) return {-1, bytes};
  return {0, bytes.substr(0, *marker - 1)};
}
// A buffer size that the input itself picks, so a finding replays: mostly
// small, now and then the library's own.
ScanOptions OptionsFor(std::string_view bytes) {
  std::uint32_t state = 2166136261u;
  for (char c : bytes) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  ScanOptions options;
  if (state % 8 != 0) options.bufferSize = 1 + (state >> 3) % 40;
  return options;
}

}  // namespace

}  // namespace harrowdene

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace harrowdene;
  static const std::filesystem::path file = fuzz_support::scratchFile("colours.obj");
  const std::string bytes(fuzz_support::asText(data, size));
  fuzz_support::writeFile(file, bytes);
  const ScanOptions options = OptionsFor(bytes);
  const auto KeepColors = [&](const char* path) { return AddColourBlock(path, options) ? 0.0f : -1.0f; };
  const auto RemoveColors = [&](const char* path) { return CutColourBlock(path, options) ? 0.0f : -1.0f; };

  const Result kept = modelKeepColors(bytes);
  FUZZ_CHECK(KeepColors(file.c_str()) == kept.status);
  FUZZ_CHECK(fuzz_support::readFile(file) == kept.file);

  // A second call finds the block it appended (or fails as the first did).
  const Result keptAgain = modelKeepColors(kept.file);
  FUZZ_CHECK(KeepColors(file.c_str()) == keptAgain.status);
  FUZZ_CHECK(fuzz_support::readFile(file) == keptAgain.file);

  const Result removed = modelRemoveColors(keptAgain.file);
  FUZZ_CHECK(RemoveColors(file.c_str()) == removed.status);
  FUZZ_CHECK(fuzz_support::readFile(file) == removed.file);

  const bool appended = kept.file != bytes && kept.status == 0;
  if (appended && !literal::first(literal::searchRange(bytes), literal::kColourBlockMarker)) {
    FUZZ_CHECK(removed.status == 0 && removed.file == trimmed(bytes));
  }
  return 0;
}
