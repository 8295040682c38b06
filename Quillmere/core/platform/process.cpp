#include "Quillmere/core/platform/process.h"

namespace quillmere {

namespace {

void appendElement(std::wstring& line, const std::wstring& arg) {
  bool quoted = arg.empty() || arg.find_first_of(L" \t") != std::wstring::npos;
  if (quoted) line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes mean themselves unless a quote follows them: then each
    // needs doubling, and the quote its own escape.
    if (c == L'"') {
      line.append(2 * backslashes + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += c;
    backslashes = 0;
  }
  // The closing quote makes trailing backslashes precede a quote too.
  line.append(quoted ? 2 * backslashes : backslashes, L'\\');
  if (quoted) line += L'"';
}

}  // namespace

std::wstring windowsCommandLine(const std::vector<std::wstring>& args) {
  std::wstring line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) line += L' ';
    appendElement(line, args[i]);
  }
  return line;
}

}  // namespace quillmere
