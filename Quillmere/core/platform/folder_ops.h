#ifndef QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
#define QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_

#include <filesystem>
#include <vector>

namespace quillmere {

// The folder operations the jobs share. One implementation serves every job,
// and its walks are those of the library's DeleteFolder. None of them goes
// through a symbolic link or junction, and none opens a file: a FIFO cannot
// make a job wait.

// True when a real folder exists at `path`: a link or junction to one is no
// folder. Never throws.
bool isFolder(const std::filesystem::path& path) noexcept;

// True when an ordinary file exists at `path`: a link to one is no file.
// Never throws.
bool isFile(const std::filesystem::path& path) noexcept;

// The names of every entry of `dir` except "." and "..", hidden and system
// entries included, in the order the system returns them (not sorted).
// Throws JobError when the folder cannot be listed, and when `dir` is a link
// or junction: nothing behind one is read.
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& dir);

// Removes `dir` with everything in it, content first. Every failure is
// ignored and the removal goes on with the next item; what cannot be removed
// stays with the folders that hold it. A link or junction is removed itself
// and never entered, also when a folder is swapped for one while the removal
// runs. Never throws.
void removeTree(const std::filesystem::path& dir) noexcept;

// Deletes one entry that is not a real folder (a file, or a link, FIFO or
// other special entry itself) without changing its attributes first. Throws
// JobError when the system refuses (read-only, in use, gone, no right) or
// the entry is a folder.
void deleteFile(const std::filesystem::path& file);

// Removes whatever is at `path`: a real folder with its tree as removeTree
// does, anything else itself as deleteFile does (and throws as it does).
// Nothing there is no failure.
void removeEntry(const std::filesystem::path& path);

// Removes an empty folder. Throws JobError when that fails.
void removeEmptyFolder(const std::filesystem::path& dir);

// Throws JobError, before a job touches anything, when the scratch folder
// `dir` is not the user's own: a link or junction in its place, or (POSIX)
// an entry of another user (root aside) or one that group or others may
// write, as ssh judges ~/.ssh. A missing scratch folder passes.
void guardScratchFolder(const std::filesystem::path& dir);

}  // namespace quillmere

#endif  // QUILLMERE_CORE_PLATFORM_FOLDER_OPS_H_
