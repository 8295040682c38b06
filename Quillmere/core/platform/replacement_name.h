// The name a rewrite gives the new file that is to replace a file.
#ifndef QUILLMERE_CORE_PLATFORM_REPLACEMENT_NAME_H_
#define QUILLMERE_CORE_PLATFORM_REPLACEMENT_NAME_H_

#include <filesystem>

namespace quillmere {

// The name of the new file that replaces the file `name`:
// "<stem>.<pid>-<n>.tmp", the stem (the text before the first ".") cut to a
// few characters, whole ones, so that the name fits wherever `name` does
// and a cleanup that goes by stem treats both alike.
std::filesystem::path::string_type replacementName(const std::filesystem::path& name, unsigned long pid,
                                                   unsigned n);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_REPLACEMENT_NAME_H_
