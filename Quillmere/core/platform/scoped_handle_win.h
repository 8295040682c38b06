#ifndef QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_
#define QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_

#include <windows.h>

// Owns one Windows handle and closes it when it goes out of scope.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (isValid()) CloseHandle(handle_);
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool isValid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // Closes the handle now, for callers that must see whether closing failed.
  bool close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

#endif  // QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_
