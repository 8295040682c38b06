#include "Quillmere/core/platform/file_stream.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/platform/replacement_name.h"
#include "Quillmere/core/platform/test_hooks.h"
#include "base/scoped_handle_win.h"
#include "base/system_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr DWORD kMaxPiece = DWORD{1} << 30;

DWORD pieceSize(size_t left) { return left > kMaxPiece ? kMaxPiece : static_cast<DWORD>(left); }

// What would show that another program changed the file since it was
// opened: its size and its last write and change times.
struct Stamp {
  LARGE_INTEGER size{};
  LARGE_INTEGER lastWrite{};
  LARGE_INTEGER change{};
};

bool stampOf(HANDLE file, Stamp& stamp) {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard))) {
    return false;
  }
  stamp.size = standard.EndOfFile;
  stamp.lastWrite = basic.LastWriteTime;
  stamp.change = basic.ChangeTime;
  return true;
}

bool sameStamp(const Stamp& a, const Stamp& b) {
  return a.size.QuadPart == b.size.QuadPart && a.lastWrite.QuadPart == b.lastWrite.QuadPart &&
         a.change.QuadPart == b.change.QuadPart;
}

}  // namespace

struct InputFile::State {
  fs::path path;
  const HeldFolder* folder = nullptr;  // where it is to be replaced
  fs::path name;
  base::ScopedHandle handle;
  BY_HANDLE_FILE_INFORMATION info{};
  Stamp stamp;

  void open(DWORD shareMode);
};

void InputFile::State::open(DWORD shareMode) {
  State& s = *this;
  const fs::path& file = s.path;
  // The reparse point itself is opened, never what it points at. Without
  // FILE_SHARE_DELETE nobody can rename or delete the file while it is open,
  // so its path keeps naming it.
  s.handle.reset(CreateFileW(file.c_str(), GENERIC_READ, shareMode, /*lpSecurityAttributes=*/nullptr,
                             OPEN_EXISTING,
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

InputFile::InputFile(const fs::path& file) : state_(new State) {
  state_->path = file;
  state_->open(FILE_SHARE_READ | FILE_SHARE_WRITE);
}

InputFile::InputFile(const HeldFolder& folder, const fs::path& name) : state_(new State) {
  State& s = *state_;
  s.path = folder.path() / name;
  s.folder = &folder;
  s.name = name;
  if (!folder.held()) fail("cannot open", s.path, base::windowsError(ERROR_PATH_NOT_FOUND));
  // Without FILE_SHARE_WRITE a file another program has open for writing is
  // refused, and none can open it for writing until this handle is closed.
  s.open(FILE_SHARE_READ);
  if (!stampOf(s.handle.get(), s.stamp)) fail("cannot read", s.path, base::windowsError(GetLastError()));
  runRewriteHook(RewriteMoment::kOpened, s.path);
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
  if (s.folder != nullptr) runRewriteHook(RewriteMoment::kRead, s.path);
  return read;
}

struct FileReplacement::State {
  fs::path target;
  InputFile::State* old = nullptr;
  std::wstring tempPath;
  base::ScopedHandle handle;
  DWORD keptAttributes = 0;
  bool created = false;
  bool committed = false;

  void init(InputFile::State& oldFile);
  void replace();

  ~State() {
    handle.reset();
    if (created && !committed) DeleteFileW(tempPath.c_str());
  }
};

void FileReplacement::State::init(InputFile::State& oldFile) {
  old = &oldFile;
  target = old->path;
  if (old->folder == nullptr)
    throw JobError("cannot replace " + target.u8string() + ": not in a held folder");
  DWORD attributes = old->info.dwFileAttributes;
  // Replacing would go around the read-only attribute that writing respects.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    fail("cannot write", target, base::windowsError(ERROR_ACCESS_DENIED));
  // The attributes a file carries besides read-only go with its content.
  keptAttributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  // The held folder is pinned, so its path leads to it. Only the creator may
  // open the new file until it is closed.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = (old->folder->path() / replacementName(old->name, GetCurrentProcessId(), counter++)).native();
    handle.reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, /*dwShareMode=*/0,
                             /*lpSecurityAttributes=*/nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             /*hTemplateFile=*/nullptr));
    if (handle.valid() || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (!handle.valid()) fail("cannot create a new file beside", target, base::windowsError(GetLastError()));
  created = true;
}

FileReplacement::FileReplacement(InputFile& old) : state_(new State) { state_->init(*old.state_); }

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
  runRewriteHook(RewriteMoment::kBeforeReplace, s.target);
  // Nobody could write the file while it was open without write sharing,
  // but one that was opened before may have been changed all the same.
  Stamp now;
  if (!stampOf(s.old->handle.get(), now))
    fail("cannot replace", s.target, base::windowsError(GetLastError()));
  if (!sameStamp(now, s.old->stamp)) {
    throw JobError("cannot replace " + s.target.u8string() + ": another program changed it meanwhile");
  }
  // The old file's own handle would keep it from being replaced. Until now
  // it kept its path from being renamed or deleted by anyone else.
  s.old->handle.reset();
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
