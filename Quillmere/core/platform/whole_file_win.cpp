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

// A new file beside `target`; only its creator may open it until it is closed.
HANDLE createBeside(const fs::path& target, std::wstring& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = target.native() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L".tmp";
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, /*dwShareMode=*/0,
                                /*lpSecurityAttributes=*/nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                /*hTemplateFile=*/nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::string readWholeFile(const fs::path& file) {
  ScopedHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, /*hTemplateFile=*/nullptr));
  if (!handle.valid()) fail("cannot open", file, GetLastError());
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle.get(), &size)) fail("cannot read", file, GetLastError());
  // One byte more than the size, so the end shows without growing the buffer;
  // a file that grew since its size was taken is read whole all the same.
  std::string bytes(static_cast<size_t>(size.QuadPart) + 1, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(filled + filled / 2);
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

struct FileReplacement::State {
  fs::path target;
  std::wstring tempPath;
  ScopedHandle handle;
  DWORD keptAttributes = 0;
  bool created = false;
  bool committed = false;

  ~State() {
    handle.reset();
    if (created && !committed) DeleteFileW(tempPath.c_str());
  }
};

FileReplacement::FileReplacement(const fs::path& file) : state_(new State) {
  State& s = *state_;
  s.target = file;
  DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) fail("cannot write", file, GetLastError());
  } else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
    // Replacing would go around the read-only attribute that writing respects.
    fail("cannot write", file, ERROR_ACCESS_DENIED);
  } else {
    // The attributes a file carries besides read-only go with its content.
    s.keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  }
  s.handle.reset(createBeside(file, s.tempPath));
  if (!s.handle.valid()) fail("cannot create a new file beside", file, GetLastError());
  s.created = true;
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::append(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(state_->handle.get(), bytes.data() + done, pieceSize(bytes.size() - done), &written,
                   /*lpOverlapped=*/nullptr)) {
      fail("cannot write", state_->target, GetLastError());
    }
    done += written;
  }
}

void FileReplacement::commit() {
  State& s = *state_;
  // The old content must not be replaced by data still in the cache.
  if (!FlushFileBuffers(s.handle.get())) fail("cannot write", s.target, GetLastError());
  s.handle.reset();
  if (s.keptAttributes != 0 && !SetFileAttributesW(s.tempPath.c_str(), s.keptAttributes)) {
    fail("cannot set the attributes of", s.target, GetLastError());
  }
  // Fails, as opening it for writing would, when another process holds the
  // file without sharing it for deletion.
  if (!MoveFileExW(s.tempPath.c_str(), s.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail("cannot replace", s.target, GetLastError());
  }
  s.committed = true;
}
