// Windows only: RAII owners for the handles the platform code opens.
#ifndef QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_
#define QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_

#include <windows.h>

// Owns a handle and releases it with `Close` on destruction. The invalid
// value differs by handle kind (nullptr for processes, INVALID_HANDLE_VALUE
// for files and searches), so both count as empty.
template <BOOL(WINAPI* Close)(HANDLE)>
class BasicScopedHandle {
 public:
  BasicScopedHandle() = default;
  explicit BasicScopedHandle(HANDLE handle) : handle_(handle) {}
  ~BasicScopedHandle() { reset(); }
  BasicScopedHandle(const BasicScopedHandle&) = delete;
  BasicScopedHandle& operator=(const BasicScopedHandle&) = delete;

  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  bool isValid() const { return valid(); }
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) Close(handle_);
    handle_ = handle;
  }

  // Releases the handle now, for callers that must see whether that failed.
  bool close() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && Close(handle) != 0;
  }

 private:
  HANDLE handle_ = nullptr;
};

using ScopedHandle = BasicScopedHandle<&CloseHandle>;
using ScopedFindHandle = BasicScopedHandle<&FindClose>;

#endif  // QUILLMERE_CORE_PLATFORM_SCOPED_HANDLE_WIN_H_
