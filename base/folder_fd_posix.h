// Folders as open descriptors, for walks that must not be redirected by a
// folder swapped for a link while they run.
#ifndef BASE_FOLDER_FD_POSIX_H_
#define BASE_FOLDER_FD_POSIX_H_

#include <string>
#include <vector>

namespace base {

// Opens the folder `name` of the open folder `parent` (AT_FDCWD: relative to
// the working folder) for reading, refusing a link (O_NOFOLLOW) and anything
// that is not a folder (O_DIRECTORY) and never blocking: the descriptor, or
// -1 with errno set.
int openFolderAt(int parent, const char* name);

// Appends the entry names of the open folder `fd` but "." and ".."; `fd`
// stays open. 0, or the errno value that ended the reading.
int readFolderNames(int fd, std::vector<std::string>& names);

}  // namespace base

#endif  // BASE_FOLDER_FD_POSIX_H_
