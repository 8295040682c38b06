#ifndef QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
#define QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_

#include <filesystem>
#include <vector>

// The folder operations the jobs share. One implementation serves every job.

// True when a folder exists at `path`. Never throws.
bool isFolder(const std::filesystem::path& path) noexcept;

// True when an ordinary file exists at `path`. Never throws.
bool isFile(const std::filesystem::path& path) noexcept;

// The names of every entry of `dir` except "." and "..", hidden and system
// entries included, in the order the system returns them (not sorted).
// Throws JobError when the folder cannot be listed.
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& dir);

// Removes `dir` with everything in it, content first. Every failure is
// ignored and the removal goes on with the next item; what cannot be removed
// stays with the folders that hold it. Never follows a symbolic link or
// junction into another folder. Never throws.
void removeTree(const std::filesystem::path& dir) noexcept;

// Deletes one file without changing its attributes first. Throws JobError
// when the system refuses (read-only, in use, gone, no right).
void deleteFile(const std::filesystem::path& file);

// Removes an empty folder. Throws JobError when that fails.
void removeEmptyFolder(const std::filesystem::path& dir);

#endif  // QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
