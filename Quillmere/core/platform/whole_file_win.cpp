#include "whole_file.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "job_error.h"
#include "scoped_handle_win.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& file, DWORD error) {
  throw JobError(what + " " + file.u8string() + " (Windows error " + std::to_string(error) + ")");
}

constexpr DWORD kMaxPiece = DWORD{1} << 30;

DWORD pieceSize(size_t left) { return left > kMaxPiece ? kMaxPiece : static_cast<DWORD>(left); }

// The temporary file beside the target, deleted again unless it has taken the
// target's place (or must be kept because it holds the only copy).
class TempFile {
 public:
  explicit TempFile(const fs::path& target) : handle_(create(target, path_)) {
    if (!handle_.valid()) fail("cannot create a temporary file beside", target, GetLastError());
  }
  ~TempFile() {
    handle_.reset();
    if (!kept_) DeleteFileW(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  HANDLE handle() const { return handle_.get(); }
  const wchar_t* path() const { return path_.c_str(); }
  void close() { handle_.reset(); }
  void keep() { kept_ = true; }

 private:
  std::wstring path_;
  ScopedHandle handle_;
  bool kept_ = false;

  static HANDLE create(const fs::path& target, std::wstring& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path = target.native() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(counter++) + L".tmp";
      HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, /*dwShareMode=*/0,
                                  /*lpSecurityAttributes=*/nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr);
      if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return INVALID_HANDLE_VALUE;
  }
};

bool writeAll(HANDLE handle, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, pieceSize(bytes.size() - done), &written,
                   /*lpOverlapped=*/nullptr)) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

std::string readWholeFile(const fs::path& file) {
  ScopedHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
  if (!handle.valid()) fail("cannot open", file, GetLastError());
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle.get(), &size)) fail("cannot read", file, GetLastError());
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  size_t filled = 0;
  for (;;) {
    // One more byte than expected shows a file that grew since its size was taken.
    if (filled == bytes.size()) bytes.resize(filled + 1 + filled / 2);
    DWORD read = 0;
    if (!ReadFile(handle.get(), bytes.data() + filled, pieceSize(bytes.size() - filled), &read,
                  /*lpOverlapped=*/nullptr)) {
      fail("cannot read", file, GetLastError());
    }
    if (read == 0) break;
    filled += read;
  }
  bytes.resize(filled);
  return bytes;
}

void replaceWholeFile(const fs::path& file, std::string_view bytes) {
  DWORD attributes = GetFileAttributesW(file.c_str());
  bool targetExists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!targetExists && GetLastError() != ERROR_FILE_NOT_FOUND) fail("cannot write", file, GetLastError());
  if (targetExists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) fail("cannot write", file, ERROR_ACCESS_DENIED);
  // Replacing would go around the read-only attribute that writing respects.
  if (targetExists && (attributes & FILE_ATTRIBUTE_READONLY)) fail("cannot write", file, ERROR_ACCESS_DENIED);

  TempFile temp(file);
  if (!writeAll(temp.handle(), bytes)) fail("cannot write", file, GetLastError());
  // The old content must not be replaced by data still in the cache.
  if (!FlushFileBuffers(temp.handle())) fail("cannot write", file, GetLastError());
  temp.close();

  // The attributes a file carries besides read-only (hidden, system, ...) go
  // with its content.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (targetExists && (attributes & kKept) && !SetFileAttributesW(temp.path(), attributes & kKept)) {
    fail("cannot set the attributes of", file, GetLastError());
  }
  // Fails, as opening it for writing would, when another process holds the
  // file without sharing it for deletion.
  if (!MoveFileExW(temp.path(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail("cannot replace", file, GetLastError());
  }
  temp.keep();
}
