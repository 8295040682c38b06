#include "Quillmere/core/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/file_stream.h"
#include "Quillmere/core/platform/text_codec.h"

namespace quillmere {

namespace {

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Every CR LF and lone CR in [begin, end) becomes one LF, in place: the text
// only shrinks. Returns the new end.
char* foldLineEnds(char* begin, char* end) {
  char* cr = static_cast<char*>(std::memchr(begin, '\r', static_cast<size_t>(end - begin)));
  if (cr == nullptr) return end;
  char* out = cr;
  char* in = cr;
#if defined(__SSE2__)
  // Lines are short: a call per line costs more than the line. Sixteen bytes
  // are moved down at a time, and each CR in them handled on its own. A
  // whole store may only reach bytes of the input that are no longer needed:
  // those loaded, when the whole block moves, and none at all otherwise.
  const __m128i crs = _mm_set1_epi8('\r');
  while (end - in >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, crs)));
    if (mask == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
      in += 16;
      out += 16;
      continue;
    }
    const int at = __builtin_ctz(mask);
    if (in - out >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    } else {
      std::memmove(out, in, static_cast<size_t>(at));
    }
    out[at] = '\n';
    out += at + 1;
    in += at + 1;
    if (in != end && *in == '\n') ++in;
  }
#endif
  while (in != end) {
    if (*in == '\r') {
      *out++ = '\n';
      ++in;
      if (in != end && *in == '\n') ++in;
    } else {
      *out++ = *in++;
    }
  }
  return out;
}

// Reads a file as text through a buffer of fixed size. The bytes are cut
// right after a CR or an LF: neither is ever part of another character, in
// UTF-8 or in any ANSI code page, so each piece decodes on its own and ends
// a line. Only a line that spans reads is copied, into `pending_`.
class LineReader {
 public:
  explicit LineReader(std::size_t bufferSize) : raw_(std::max<std::size_t>(bufferSize, 1), '\0') {}

  void read(InputFile& in, const std::function<void(std::string_view lines)>& onLines) {
    pending_.clear();
    afterCr_ = false;
    std::uint64_t offset = 0;
    for (;;) {
      std::size_t n = in.readAt(offset, raw_.data(), raw_.size());
      if (n == 0) break;
      offset += n;
      char* begin = raw_.data();
      char* end = begin + n;
      char* cut = end;
      while (cut != begin && !isLineBreak(cut[-1])) --cut;
      if (cut == begin) {
        pending_.append(begin, n);
        continue;
      }
      if (!pending_.empty()) {
        char* lineEnd = std::find_if(begin, end, isLineBreak) + 1;
        pending_.append(begin, lineEnd);
        hand(pending_.data(), pending_.data() + pending_.size(), onLines);
        begin = lineEnd;
      }
      hand(begin, cut, onLines);
      pending_.assign(cut, end);
    }
    hand(pending_.data(), pending_.data() + pending_.size(), onLines);
  }

 private:
  void hand(char* begin, char* end, const std::function<void(std::string_view lines)>& onLines) {
    if (begin == end) return;
    // A CR that ended the last piece and an LF that starts this one are one
    // line end, already handed on.
    if (afterCr_ && *begin == '\n') ++begin;
    afterCr_ = begin != end && end[-1] == '\r';
    if (begin == end) return;
    end = foldLineEnds(begin, end);
    onLines(decodeDefaultText(std::string_view(begin, static_cast<size_t>(end - begin)), converted_));
  }

  std::string raw_;
  std::string pending_;
  std::string converted_;
  bool afterCr_ = false;
};

// Writes text as the default encoding with CR LF line ends through a buffer
// of fixed size.
class LineWriter {
 public:
  LineWriter(FileReplacement& out, std::size_t bufferSize)
      : out_(out), buffer_(std::max<std::size_t>(bufferSize, 1), '\0') {}

  void write(std::string_view text) {
    // A long text is converted in pieces of about a buffer, cut after an LF.
    while (text.size() > buffer_.size()) {
      std::size_t lf = text.rfind('\n', buffer_.size() - 1);
      if (lf == std::string_view::npos) lf = text.find('\n', buffer_.size());
      if (lf == std::string_view::npos) break;
      putWithCrLf(encodeDefaultText(text.substr(0, lf + 1), converted_));
      text.remove_prefix(lf + 1);
    }
    if (!text.empty()) putWithCrLf(encodeDefaultText(text, converted_));
  }

  void finish() {
    out_.append(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  void putWithCrLf(std::string_view bytes) {
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
#if defined(__SSE2__)
    // Sixteen bytes are stored at a time and each LF in them widened on its
    // own, while the buffer has room for a whole store and its CR.
    const __m128i lfs = _mm_set1_epi8('\n');
    char* const bufferEnd = buffer_.data() + buffer_.size();
    while (end - in >= 16) {
      char* out = buffer_.data() + used_;
      if (bufferEnd - out < 17) {
        if (used_ == 0) break;
        out_.append(std::string_view(buffer_.data(), used_));
        used_ = 0;
        if (buffer_.size() < 17) break;
        continue;
      }
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lfs)));
      if (mask == 0) {
        in += 16;
        used_ += 16;
        continue;
      }
      const int at = __builtin_ctz(mask);
      out[at] = '\r';
      out[at + 1] = '\n';
      used_ += static_cast<std::size_t>(at) + 2;
      in += at + 1;
    }
#endif
    for (;;) {
      const char* lf = static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
      if (lf == nullptr) break;
      put(in, static_cast<std::size_t>(lf - in));
      put("\r\n", 2);
      in = lf + 1;
    }
    put(in, static_cast<std::size_t>(end - in));
  }

  void put(const char* bytes, std::size_t size) {
    while (size > 0) {
      if (used_ == buffer_.size()) {
        out_.append(buffer_);
        used_ = 0;
      }
      std::size_t take = std::min(size, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes, take);
      used_ += take;
      bytes += take;
      size -= take;
    }
  }

  FileReplacement& out_;
  std::string buffer_;
  std::size_t used_ = 0;
  std::string converted_;
};

}  // namespace

std::string readText(const std::filesystem::path& file, std::size_t bufferSize) {
  InputFile in(file);
  std::string text;
  LineReader(bufferSize).read(in, [&](std::string_view lines) { text.append(lines); });
  return text;
}

struct TextRewrite::State {
  State(const HeldFolder& folder, const std::filesystem::path& name, std::size_t bufferSize)
      : in(folder, name), out(in), reader(bufferSize), writer(out, bufferSize) {}

  InputFile in;
  FileReplacement out;
  LineReader reader;
  LineWriter writer;
  bool committed = false;
};

TextRewrite::TextRewrite(const HeldFolder& folder, const std::filesystem::path& name, std::size_t bufferSize)
    : state_(new State(folder, name, bufferSize)) {}

TextRewrite::~TextRewrite() = default;

void TextRewrite::readLines(const std::function<void(std::string_view lines)>& onLines) {
  if (state_->committed) throw JobError("the rewrite is already committed");
  state_->reader.read(state_->in, onLines);
}

void TextRewrite::write(std::string_view text) {
  if (state_->committed) throw JobError("the rewrite is already committed");
  state_->writer.write(text);
}

void TextRewrite::commit() {
  if (state_->committed) throw JobError("the rewrite is already committed");
  state_->committed = true;
  state_->writer.finish();
  state_->out.commit();
}

}  // namespace quillmere
