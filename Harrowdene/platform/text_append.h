#ifndef HARROWDENE_PLATFORM_TEXT_APPEND_H_
#define HARROWDENE_PLATFORM_TEXT_APPEND_H_

#include <functional>
#include <string_view>

namespace harrowdene {

// Takes the next chunk of text, with LF line ends, for the file.
using TextWriter = std::function<void(std::string_view text)>;

// Opens the file named by the narrow path text for appending and lets
// `produce` write its text through the writer, chunk by chunk, as a text-mode
// stream would on Windows: every LF becomes CR LF on disk. False when the
// file does not open (then `produce` is not called) or a write or the close
// fails; a failed write may leave part of the text behind.
bool AppendInTextMode(const char* pathText, const std::function<void(const TextWriter&)>& produce);

}  // namespace harrowdene

#endif  // HARROWDENE_PLATFORM_TEXT_APPEND_H_
