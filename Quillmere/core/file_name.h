#ifndef QUILLMERE_CORE_FILE_NAME_H_
#define QUILLMERE_CORE_FILE_NAME_H_

#include <filesystem>
#include <string_view>

namespace quillmere {

// True when the file name `name` ends with `ending` (lower-case ASCII, such
// as ".obj"), ASCII letters compared in any case. No other letter
// lower-cases into an ASCII one, so that is enough.
bool hasExtension(const std::filesystem::path& name, std::string_view ending);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_FILE_NAME_H_
