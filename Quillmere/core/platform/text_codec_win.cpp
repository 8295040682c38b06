#include "Quillmere/core/platform/text_codec.h"

#include <windows.h>

#include <climits>
#include <string_view>

#include "Quillmere/core/job_error.h"
#include "base/code_page_win.h"

namespace quillmere {

namespace {

// The conversion functions take int lengths, and a whole scene in UTF-16 would
// double its size: convert piece by piece. Pieces end after an LF, which is
// never part of a multi-byte character in UTF-8 or in an ANSI code page.
constexpr size_t kPieceBytes = size_t{1} << 24;

template <typename Convert>
void forEachPiece(std::string_view text, Convert convert) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.size();
    if (end - begin > kPieceBytes) {
      size_t lf = text.rfind('\n', begin + kPieceBytes - 1);
      if (lf == std::string_view::npos || lf < begin) lf = text.find('\n', begin + kPieceBytes);
      if (lf != std::string_view::npos) end = lf + 1;
    }
    if (end - begin > INT_MAX) throw JobError("a line of the text is too long to convert");
    convert(text.data() + begin, static_cast<int>(end - begin));
    begin = end;
  }
}

// Converts into `out`, whose memory is used again from piece to piece of a
// streamed file, as is the UTF-16 buffer.
void convert(std::string_view text, UINT from, UINT to, const char* failure, std::string& out) {
  thread_local std::wstring wide;
  out.clear();
  out.reserve(text.size());
  forEachPiece(text, [&](const char* piece, int size) {
    if (!base::codePageToUtf16(from, piece, size, wide) || !base::appendUtf16InCodePage(to, wide, out)) {
      throw JobError(failure);
    }
  });
}

constexpr const char* kNotText = "the file is not valid text in its code page";
constexpr const char* kNotWritable = "the text cannot be written in the code page";

}  // namespace

std::string decodeText(std::string_view bytes, unsigned codePage) {
  std::string out;
  convert(bytes, codePage, CP_UTF8, kNotText, out);
  return out;
}

std::string encodeText(std::string_view text, unsigned codePage) {
  std::string out;
  convert(text, CP_UTF8, codePage, kNotWritable, out);
  return out;
}

std::string_view decodeDefaultText(std::string_view bytes, std::string& converted) {
  convert(bytes, GetACP(), CP_UTF8, kNotText, converted);
  return converted;
}

std::string_view encodeDefaultText(std::string_view text, std::string& converted) {
  convert(text, CP_UTF8, GetACP(), kNotWritable, converted);
  return converted;
}

}  // namespace quillmere
