#include "file_stream.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "base/scoped_handle_win.h"
#include "base/system_error.h"
#include "job_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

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

struct InputFile::State {
  fs::path path;
  base::ScopedHandle handle;
  BY_HANDLE_FILE_INFORMATION info{};
};

InputFile::InputFile(const fs::path& file) : state_(new State) {
  State& s = *state_;
  s.path = file;
  // The reparse point itself is opened, never what it points at. Without
  // FILE_SHARE_DELETE nobody can rename or delete the file while it is open,
  // so its path keeps naming it.
  s.handle.reset(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             /*lpSecurityAttributes=*/nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                             /*hTemplateFile=*/nullptr));
  if (!s.handle.valid()) fail("cannot open", file, base::windowsError(GetLastError()));
  if (GetFileType(s.handle.get()) != FILE_TYPE_DISK) {
    throw JobError("cannot read " + file.u8string() + ": not a regular file");
  }
  if (!GetFileInformationByHandle(s.handle.get(), &s.info)) {
    fail("cannot read", file, base::windowsError(GetLastError()));
  }
  if (s.info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    throw JobError("cannot read " + file.u8string() + ": a link or a folder");
  }
}

InputFile::~InputFile() = default;

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  State& s = *state_;
  if (!s.handle.valid()) throw JobError("cannot read " + s.path.u8string() + ": already replaced");
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!ReadFile(s.handle.get(), buffer, pieceSize(size), &read, &at)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    fail("cannot read", s.path, base::windowsError(error));
  }
  return read;
}

struct FileReplacement::State {
  fs::path target;
  std::unique_ptr<InputFile> owned;  // the old file, when opened here
  InputFile* old = nullptr;
  std::wstring tempPath;
  base::ScopedHandle handle;
  DWORD keptAttributes = 0;
  bool created = false;
  bool committed = false;

  void init(const fs::path& file, InputFile* oldFile);
  void replace();

  ~State() {
    handle.reset();
    if (created && !committed) DeleteFileW(tempPath.c_str());
  }
};

void FileReplacement::State::init(const fs::path& file, InputFile* oldFile) {
  target = file;
  old = oldFile;
  if (old != nullptr) {
    DWORD attributes = old->state_->info.dwFileAttributes;
    // Replacing would go around the read-only attribute that writing respects.
    if (attributes & FILE_ATTRIBUTE_READONLY)
      fail("cannot write", target, base::windowsError(ERROR_ACCESS_DENIED));
    // The attributes a file carries besides read-only go with its content.
    keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                   FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  }
  handle.reset(createBeside(target, tempPath));
  if (!handle.valid()) fail("cannot create a new file beside", target, base::windowsError(GetLastError()));
  created = true;
}

FileReplacement::FileReplacement(InputFile& old) : state_(new State) { state_->init(old.state_->path, &old); }

FileReplacement::FileReplacement(const fs::path& file) : state_(new State) {
  if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES) {
    state_->owned.reset(new InputFile(file));
    state_->init(file, state_->owned.get());
  } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
    state_->init(file, nullptr);
  } else {
    fail("cannot write", file, base::windowsError(GetLastError()));
  }
}

FileReplacement::~FileReplacement() = default;

void FileReplacement::append(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(state_->handle.get(), bytes.data() + done, pieceSize(bytes.size() - done), &written,
                   /*lpOverlapped=*/nullptr)) {
      fail("cannot write", state_->target, base::windowsError(GetLastError()));
    }
    done += written;
  }
}

void FileReplacement::State::replace() {
  State& s = *this;
  // The old content must not be replaced by data still in the cache.
  if (!FlushFileBuffers(s.handle.get())) fail("cannot write", s.target, base::windowsError(GetLastError()));
  s.handle.reset();
  if (s.keptAttributes != 0 && !SetFileAttributesW(s.tempPath.c_str(), s.keptAttributes)) {
    fail("cannot set the attributes of", s.target, base::windowsError(GetLastError()));
  }
  // The old file's own handle would keep it from being replaced. Until now
  // it kept its path from being renamed or deleted by anyone else.
  if (s.old != nullptr) s.old->state_->handle.reset();
  // Fails, as opening it for writing would, when another process holds the
  // file without sharing it for deletion.
  if (!MoveFileExW(s.tempPath.c_str(), s.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail("cannot replace", s.target, base::windowsError(GetLastError()));
  }
  s.committed = true;
}

void FileReplacement::commit() {
  // A replacement that failed leaves nothing behind, even while its owner lives on.
  try {
    state_->replace();
  } catch (...) {
    state_.reset();
    throw;
  }
}

}  // namespace quillmere
