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

// Writes `bytes` with every LF as CR LF, through a small buffer: a second
// copy of a whole scene would cost more memory than the scene itself.
void appendWithCrLf(FileReplacement& out, std::string_view bytes) {
  constexpr size_t kBufferSize = size_t{1} << 20;
  std::string buffer;
  // No bigger than the text in CR LF form: a small file needs no large buffer.
  buffer.reserve(std::min(kBufferSize, 2 * bytes.size()) + 2);
  size_t begin = 0;
  size_t lf = bytes.find('\n');
  while (begin < bytes.size()) {
    if (lf < begin) lf = bytes.find('\n', begin);
    size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    // The buffer is flushed once full, so there is always room.
    size_t take = std::min(end - begin, kBufferSize - buffer.size());
    buffer.append(bytes.data() + begin, take);
    begin += take;
    if (begin == lf) {
      buffer.append("\r\n", 2);
      ++begin;
    }
    if (buffer.size() >= kBufferSize) {
      out.append(buffer);
      buffer.clear();
    }
  }
  out.append(buffer);
}

}  // namespace

std::string readText(const std::filesystem::path& file) {
  std::string text = decodeDefaultText(readWholeFile(file));
  foldLineEnds(text);
  return text;
}

void writeText(const std::filesystem::path& file, std::string_view text) {
  std::string converted;
  std::string_view bytes = encodeDefaultText(text, converted);
  FileReplacement replacement(file);
  appendWithCrLf(replacement, bytes);
  replacement.commit();
}

// Stand-in until the rewrite streams: the whole text in memory.
struct TextRewrite::State {
  std::filesystem::path file;
  std::size_t bufferSize;
  std::string written;
};

TextRewrite::TextRewrite(const std::filesystem::path& file, std::size_t bufferSize)
    : state_(new State{file, bufferSize, {}}) {}

TextRewrite::~TextRewrite() = default;

void TextRewrite::readLines(const std::function<void(std::string_view lines)>& onLines) {
  std::string text = readText(state_->file);
  onLines(text);
}

void TextRewrite::write(std::string_view text) { state_->written.append(text); }

void TextRewrite::commit() { writeText(state_->file, state_->written); }
