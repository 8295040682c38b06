// The owner of a POSIX file descriptor, so that every way out of a function
// closes it.
#ifndef BASE_SCOPED_FD_POSIX_H_
#define BASE_SCOPED_FD_POSIX_H_

#include <unistd.h>

namespace base {

// A negative descriptor owns nothing.
class ScopedFd {
 public:
  ScopedFd() = default;
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() { reset(); }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor held and takes `fd`; true when there was nothing
  // to close or the close worked (errno tells why not).
  bool reset(int fd = -1) {
    bool closed = true;
    if (valid()) closed = ::close(fd_) == 0;
    fd_ = fd;
    return closed;
  }

 private:
  int fd_ = -1;
};

}  // namespace base

#endif  // BASE_SCOPED_FD_POSIX_H_
