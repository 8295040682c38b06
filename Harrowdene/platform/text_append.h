#ifndef HARROWDENE_PLATFORM_TEXT_APPEND_H_
#define HARROWDENE_PLATFORM_TEXT_APPEND_H_

#include <string_view>

// Appends `text` (LF line ends) to the file named by the narrow path text as
// a text-mode stream would on Windows: every LF becomes CR LF on disk. False
// when the file does not open or the write or the close fails; a failed write
// may leave part of the text behind.
bool AppendInTextMode(const char* pathText, std::string_view text);

#endif  // HARROWDENE_PLATFORM_TEXT_APPEND_H_
