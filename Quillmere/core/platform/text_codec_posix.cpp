/*
 * Where the default encoding is UTF-8, both directions only check the input and return that same
 * view, so `converted` stays untouched and invalid input throws JobError.
 */
#include "Quillmere/core/platform/text_codec.h"

#include <string_view>

#include "Quillmere/core/job_error.h"
#include "base/utf8_validation.h"

namespace quillmere {

std::string_view decodeDefaultText(std::string_view bytes, std::string& /*converted*/) {
  if (!base::isValidUtf8(bytes)) throw JobError("the file is not valid UTF-8 text");
  return bytes;
}

std::string_view encodeDefaultText(std::string_view text, std::string& /*converted*/) {
  if (!base::isValidUtf8(text)) throw JobError("the text is not valid UTF-8");
  return text;
}

}  // namespace quillmere
