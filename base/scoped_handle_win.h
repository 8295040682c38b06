// Owners of Windows handles, so that every way out of a function closes them.
#ifndef BASE_SCOPED_HANDLE_WIN_H_
#define BASE_SCOPED_HANDLE_WIN_H_

#include <windows.h>

namespace base {

// Owns a handle released with `Close`. The invalid value differs by kind of
// handle (null for processes and mappings, INVALID_HANDLE_VALUE for files),
// so both own nothing.
template <typename Handle, BOOL(WINAPI* Close)(Handle)>
class BasicScopedHandle {
 public:
  BasicScopedHandle() = default;
  explicit BasicScopedHandle(Handle handle) : handle_(handle) {}
  ~BasicScopedHandle() { reset(); }
  BasicScopedHandle(const BasicScopedHandle&) = delete;
  BasicScopedHandle& operator=(const BasicScopedHandle&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  // Closes the handle held and takes `handle`; true when there was nothing
  // to close or the close worked.
  bool reset(Handle handle = nullptr) {
    bool closed = true;
    if (valid()) closed = Close(handle_) != FALSE;
    handle_ = handle;
    return closed;
  }

 private:
  Handle handle_ = nullptr;
};

using ScopedHandle = BasicScopedHandle<HANDLE, CloseHandle>;
using ScopedMappedView = BasicScopedHandle<LPCVOID, UnmapViewOfFile>;

}  // namespace base

#endif  // BASE_SCOPED_HANDLE_WIN_H_
