#ifndef QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_
#define QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_

#include <string>
#include <string_view>

// Conversion between the platform default encoding of text files (Windows:
// the ANSI code page; elsewhere UTF-8) and the core's UTF-8. Both directions
// are strict: nothing is replaced or approximated. Where the default encoding
// is UTF-8 the string is only checked and handed back without a copy.

// Throws JobError when `bytes` are not valid text in the default encoding.
std::string decodeDefaultText(std::string bytes);

// Throws JobError when `text` is not valid UTF-8 or holds a character the
// default encoding cannot represent.
std::string encodeDefaultText(std::string text);

#ifdef _WIN32
// The same with a given code page in place of the ANSI code page.
std::string decodeText(std::string_view bytes, unsigned codePage);
std::string encodeText(std::string_view text, unsigned codePage);
#endif

#endif  // QUILLMERE_CORE_PLATFORM_TEXT_CODEC_H_
