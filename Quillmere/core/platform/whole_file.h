#ifndef QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_
#define QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_

#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and replacements, each opening the file for that one step.

// The bytes of the ordinary file `file`. Throws JobError when it is missing,
// is a folder, or cannot be opened or read.
std::string readWholeFile(const std::filesystem::path& file);

// Gives `file` the content `bytes`: they go into a new file beside it, which
// is flushed to the disk and then takes the old file's place. A file that is
// read-only, or held open by another process, is refused. On every failure
// JobError is thrown, the temporary file is gone, and `file` keeps its old
// content. The old file's permissions carry over to the new one.
void replaceWholeFile(const std::filesystem::path& file, std::string_view bytes);

#endif  // QUILLMERE_CORE_PLATFORM_WHOLE_FILE_H_
