// What read-only means for a file on POSIX: Windows refuses to change or
// delete a file with the read-only attribute, even for an administrator,
// and both products count on that. A file whose owner may not write it
// stands in for one, for every user, root included.
#ifndef BASE_READ_ONLY_POSIX_H_
#define BASE_READ_ONLY_POSIX_H_

#include <sys/stat.h>

namespace base {

inline bool hasReadOnlyMode(const struct stat& info) { return (info.st_mode & S_IWUSR) == 0; }

}  // namespace base

#endif  // BASE_READ_ONLY_POSIX_H_
