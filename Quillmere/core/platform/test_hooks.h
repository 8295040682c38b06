// The test hooks of the platform code, as that code calls them.
#ifndef QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_
#define QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_

#include <filesystem>

#include "file_stream.h"

namespace quillmere {

void runHeldFolderHook(const std::filesystem::path& dir);
void runRewriteHook(RewriteMoment moment, const std::filesystem::path& file);

// The name of the new file that replaces the file `name`:
// "<stem>.<pid>-<n>.tmp", the stem (the text before the first ".") cut to a
// few characters, whole ones, so that the name fits wherever `name` does
// and a cleanup that goes by stem treats both alike.
std::filesystem::path::string_type replacementName(const std::filesystem::path& name, unsigned long pid,
                                                   unsigned n);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_
