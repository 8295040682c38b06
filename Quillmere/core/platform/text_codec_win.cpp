#include "text_codec.h"

#include <windows.h>

#include <climits>
#include <string_view>

#include "job_error.h"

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

// `bytes` in code page `codePage` to UTF-16; false when they are not valid.
bool toWide(UINT codePage, const char* bytes, int size, std::wstring& wide) {
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size,
                                   /*lpWideCharStr=*/nullptr, /*cchWideChar=*/0);
  if (length == 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, size, wide.data(), length) ==
         length;
}

// UTF-16 to code page `codePage`, appended to `out`; false when a character
// has no exact counterpart there.
bool appendNarrow(UINT codePage, const std::wstring& wide, std::string& out) {
  DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = codePage == CP_UTF8 ? nullptr : &usedDefault;
  int wideLength = static_cast<int>(wide.size());
  int length = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, /*lpMultiByteStr=*/nullptr,
                                   /*cbMultiByte=*/0, /*lpDefaultChar=*/nullptr, usedDefaultOut);
  if (length == 0 || usedDefault) return false;
  size_t start = out.size();
  out.resize(start + static_cast<size_t>(length));
  int written = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, out.data() + start,
                                    length, /*lpDefaultChar=*/nullptr, usedDefaultOut);
  return written == length && !usedDefault;
}

// Converts into `out`, whose memory is used again from piece to piece of a
// streamed file, as is the UTF-16 buffer.
void convert(std::string_view text, UINT from, UINT to, const char* failure, std::string& out) {
  thread_local std::wstring wide;
  out.clear();
  out.reserve(text.size());
  forEachPiece(text, [&](const char* piece, int size) {
    if (!toWide(from, piece, size, wide) || !appendNarrow(to, wide, out)) throw JobError(failure);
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
