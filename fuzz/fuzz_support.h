#ifndef QUILLMERE_FUZZ_FUZZ_SUPPORT_H_
#define QUILLMERE_FUZZ_FUZZ_SUPPORT_H_

// What the fuzz targets share: a property check that libFuzzer sees as a
// crash (so the input is kept and the run fails), the outcome of a call that
// may fail with JobError, and a scratch file of the fuzzing process.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "Quillmere/core/job_error.h"

#define FUZZ_CHECK(condition)                                             \
  do {                                                                    \
    if (!(condition)) fuzz_support::fail(#condition, __FILE__, __LINE__); \
  } while (0)

namespace fuzz_support {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
  std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input as a short head, whose length the first byte gives (modulo
// `longest` + 1), and the rest.
struct HeadAndRest {
  std::string_view head;
  std::string_view rest;
};

inline HeadAndRest splitHead(std::string_view input, std::size_t longest) {
  if (input.empty()) return {};
  std::size_t length = static_cast<unsigned char>(input[0]) % (longest + 1);
  input.remove_prefix(1);
  if (length > input.size()) length = input.size();
  return {input.substr(0, length), input.substr(length)};
}

// The result of `call`, or nothing when it failed with JobError. Any other
// exception escapes and counts as a finding.
template <class Call>
auto outcome(Call call) -> std::optional<decltype(call())> {
  try {
    return call();
  } catch (const quillmere::JobError&) {
    return std::nullopt;
  }
}

// A file of this process alone in the temporary folder (TMPDIR).
inline std::filesystem::path scratchFile(const char* name) {
  return std::filesystem::temp_directory_path() / ("quillmere-fuzz-" + std::to_string(getpid()) + "-" + name);
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz_support

#endif  // QUILLMERE_FUZZ_FUZZ_SUPPORT_H_
