// Owners of Windows handles, so that every path out of a step closes them.
#ifndef HARROWDENE_PLATFORM_SCOPED_HANDLE_WIN_H_
#define HARROWDENE_PLATFORM_SCOPED_HANDLE_WIN_H_

#include <windows.h>

// A handle closed with `Close`; null and INVALID_HANDLE_VALUE own nothing.
template <typename Handle, BOOL(WINAPI* Close)(Handle)>
class ScopedWinHandle {
 public:
  explicit ScopedWinHandle(Handle handle) : handle_(handle) {}
  ~ScopedWinHandle() { reset(); }
  ScopedWinHandle(const ScopedWinHandle&) = delete;
  ScopedWinHandle& operator=(const ScopedWinHandle&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  // Closes now; true when there was nothing to close or the close worked.
  bool reset() {
    bool closed = true;
    if (valid()) closed = Close(handle_) != FALSE;
    handle_ = nullptr;
    return closed;
  }

 private:
  Handle handle_;
};

using ScopedHandle = ScopedWinHandle<HANDLE, CloseHandle>;
using ScopedFind = ScopedWinHandle<HANDLE, FindClose>;
using ScopedView = ScopedWinHandle<LPCVOID, UnmapViewOfFile>;

#endif  // HARROWDENE_PLATFORM_SCOPED_HANDLE_WIN_H_
