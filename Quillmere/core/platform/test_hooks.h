// The test hooks of the platform code, as that code calls them.
#ifndef QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_
#define QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_

#include <filesystem>

#include "Quillmere/core/platform/file_stream.h"

namespace quillmere {

void runHeldFolderHook(const std::filesystem::path& dir);
void runRewriteHook(RewriteMoment moment, const std::filesystem::path& file);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_TEST_HOOKS_H_
