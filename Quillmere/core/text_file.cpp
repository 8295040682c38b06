#include "text_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/text_codec.h"
#include "platform/whole_file.h"

namespace {

// Every CR LF and lone CR becomes one LF, in place: the text only shrinks.
void foldLineEnds(std::string& text) {
  char* begin = text.data();
  char* end = begin + text.size();
  char* cr = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (cr == nullptr) return;
  char* out = cr;
  char* in = cr;
  while (in != end) {
    // `in` is at a CR: it becomes an LF, and swallows the LF after it.
    *out++ = '\n';
    ++in;
    if (in != end && *in == '\n') ++in;
    char* next = static_cast<char*>(std::memchr(in, '\r', static_cast<size_t>(end - in)));
    if (next == nullptr) next = end;
    std::memmove(out, in, static_cast<size_t>(next - in));
    out += next - in;
    in = next;
  }
  text.resize(static_cast<size_t>(out - begin));
}

std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
  size_t begin = 0;
  for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', begin)) {
    out.append(text.data() + begin, lf - begin);
    out.append("\r\n", 2);
    begin = lf + 1;
  }
  out.append(text.data() + begin, text.size() - begin);
  return out;
}

}  // namespace

std::string readText(const std::filesystem::path& file) {
  std::string text = decodeDefaultText(readWholeFile(file));
  foldLineEnds(text);
  return text;
}

void writeText(const std::filesystem::path& file, std::string_view text) {
  std::string bytes = encodeDefaultText(withCrLf(text));
  replaceWholeFile(file, bytes);
}
