/*
 * Holds a file open until destruction: on Windows through a handle opened with the given share
 * mode (zero by default), on POSIX through a descriptor under a non-blocking exclusive flock.
 */
#include "test_support/held_open.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace testing_support {

#ifdef _WIN32
HeldOpen::HeldOpen(const std::filesystem::path& file) : HeldOpen(file, /*shareMode=*/0) {}

HeldOpen::HeldOpen(const std::filesystem::path& file, unsigned long shareMode)
    : handle_(CreateFileW(file.c_str(), GENERIC_READ, shareMode, /*lpSecurityAttributes=*/nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr)) {}

HeldOpen::~HeldOpen() {
  if (holding()) CloseHandle(handle_);
}

bool HeldOpen::holding() const { return handle_ != INVALID_HANDLE_VALUE; }
#else
HeldOpen::HeldOpen(const std::filesystem::path& file) : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
  // LOCK_NB makes a lock already held elsewhere fail at once; the descriptor is then closed, so
  // holding() reads false and the destructor closes nothing.
  if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

HeldOpen::~HeldOpen() {
  if (holding()) close(fd_);
}

bool HeldOpen::holding() const { return fd_ >= 0; }
#endif

}  // namespace testing_support
