#ifndef QUILLMERE_CORE_TEXT_FILE_H_
#define QUILLMERE_CORE_TEXT_FILE_H_

#include <filesystem>
#include <string>
#include <string_view>

// The text file rewrite shared by every job that changes a file. Texts are
// held as UTF-8 with LF line ends, whatever the platform's default encoding.

// Reads the whole file as text in the platform default encoding (Windows: the
// ANSI code page; elsewhere UTF-8), both checked strictly; every CR LF and
// lone CR becomes one LF. Throws JobError when the file is missing, cannot be
// read, or is not valid text; the file is left as it was.
std::string readText(const std::filesystem::path& file);

// Writes `text` back to `file` with every LF as CR LF, in the platform default
// encoding. The whole text is encoded before the file is touched, and the new
// content goes into a new file beside the old one that takes its place only
// when complete: on any failure (text that cannot be encoded, a read-only
// file or one held by another process, a full disk) it throws JobError and
// the file keeps its old content and permissions.
void writeText(const std::filesystem::path& file, std::string_view text);

#endif  // QUILLMERE_CORE_TEXT_FILE_H_
