#ifndef HARROWDENE_PLATFORM_PATH_TEXT_H_
#define HARROWDENE_PLATFORM_PATH_TEXT_H_

#include <filesystem>
#include <optional>

namespace harrowdene {

// The path that the narrow path text names, for filesystem queries and the
// removal: on Windows read in the code page of the narrow file functions (as
// CreateFileA and the streams read it), elsewhere as UTF-8. Nothing when the
// text is not valid in that encoding. An empty text gives an empty path.
std::optional<std::filesystem::path> WidePath(const char* pathText);

#ifdef _WIN32
std::optional<std::filesystem::path> WidePathInCodePage(const char* pathText, unsigned codePage);
#endif

}  // namespace harrowdene

#endif  // HARROWDENE_PLATFORM_PATH_TEXT_H_
