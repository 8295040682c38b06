#ifndef QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_
#define QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_

#include <string>
#include <string_view>

namespace quillmere {

// Conversion between the platform default encoding of text files (Windows:
// the ANSI code page; elsewhere UTF-8) and the core's UTF-8. Both directions
// are strict: nothing is replaced or approximated. Where the default encoding
// is UTF-8 the string is only checked and handed back without a copy.

// The text of `bytes` (whole characters: cut after an LF or a CR, which are
// never part of another character in the default encoding): `bytes` itself
// where the default encoding is UTF-8, otherwise the conversion, kept in
// `converted`. Throws JobError when `bytes` are not valid text in the default
// encoding.
std::string_view decodeDefaultText(std::string_view bytes, std::string& converted);

// The bytes of `text` in the default encoding: `text` itself where that is
// UTF-8, otherwise the conversion, kept in `converted`. Throws JobError when
// `text` is not valid UTF-8 or holds a character the default encoding cannot
// represent.
std::string_view encodeDefaultText(std::string_view text, std::string& converted);

#ifdef _WIN32
// The same with a given code page in place of the ANSI code page.
std::string decodeText(std::string_view bytes, unsigned codePage);
std::string encodeText(std::string_view text, unsigned codePage);
#endif

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_
