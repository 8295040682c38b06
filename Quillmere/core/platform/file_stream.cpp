#include "Quillmere/core/platform/file_stream.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Quillmere/core/platform/replacement_name.h"
#include "Quillmere/core/platform/test_hooks.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

std::function<void(RewriteMoment, const fs::path&)>& rewriteHook() {
  static std::function<void(RewriteMoment, const fs::path&)> hook;
  return hook;
}

// Whether `c` continues a character begun before it: a UTF-8 continuation
// byte, or the low half of a UTF-16 surrogate pair.
#ifdef _WIN32
bool continuesCharacter(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
#else
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
#endif

}  // namespace

void setRewriteHook(std::function<void(RewriteMoment moment, const fs::path& file)> hook) {
  rewriteHook() = std::move(hook);
}

void runRewriteHook(RewriteMoment moment, const fs::path& file) {
  if (rewriteHook()) rewriteHook()(moment, file);
}

fs::path::string_type replacementName(const fs::path& name, unsigned long pid, unsigned n) {
  using Char = fs::path::value_type;
  constexpr std::size_t kStemLength = 16;
  const fs::path::string_type& whole = name.native();
  std::size_t end = std::min(whole.find(static_cast<Char>('.')), whole.size());
  if (end > kStemLength) {
    end = kStemLength;
    while (end > 0 && continuesCharacter(whole[end])) --end;
  }
  // ASCII alone, the same in every encoding a path may take.
  const std::string tail = "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
  return whole.substr(0, end) + fs::path(tail).native();
}

}  // namespace quillmere
