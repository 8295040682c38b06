#include "Quillmere/core/platform/file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <climits>
#include <string>

#include "Quillmere/core/job_error.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/platform/replacement_name.h"
#include "Quillmere/core/platform/test_hooks.h"
#include "base/read_only_posix.h"
#include "base/scoped_fd_posix.h"
#include "base/system_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

bool sameTimes(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What would show that another program changed the file since it was
// opened: its size, its modification and its change time.
bool sameContent(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && sameTimes(a.st_mtim, b.st_mtim) && sameTimes(a.st_ctim, b.st_ctim);
}

// A read lease on `fd`: taken only when no one has the file open for
// writing, and broken, the opener waiting, as soon as someone opens it for
// writing or cuts it. The kernel tells a break by SIGIO, whose default is to
// end the process; nothing here uses the signal, so it is ignored unless
// someone already handles it. False when no lease can be had (EAGAIN: the
// file is open for writing), errno telling why.
bool takeReadLease(int fd) {
#ifdef F_SETLEASE
  static const bool ignored = [] {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      ::signal(SIGIO, SIG_IGN);
    }
    return true;
  }();
  (void)ignored;
  return ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
#else
  (void)fd;
  errno = ENOSYS;
  return false;
#endif
}

// Whether the read lease on `fd` is still whole: no one has begun to open
// the file for writing since.
bool leaseHolds(int fd) {
#ifdef F_GETLEASE
  return ::fcntl(fd, F_GETLEASE) == F_RDLCK;
#else
  (void)fd;
  return true;
#endif
}

}  // namespace

struct InputFile::State {
  fs::path path;
  const HeldFolder* folder = nullptr;  // where it is to be replaced
  fs::path name;
  base::ScopedFd file;
  struct stat st {};
  bool leased = false;

  void open(int dir, const fs::path& name);
  // Throws when another program began to write the file since it was opened.
  void checkUnwritten() const;
};

// Opens `name` relative to `dir` (AT_FDCWD: a path).
void InputFile::State::open(int dir, const fs::path& name) {
  State& s = *this;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  s.file.reset(::openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!s.file.valid()) {
    if (errno == ELOOP) throw JobError("cannot read " + s.path.string() + ": it is a symbolic link");
    fail("cannot open", s.path, base::posixError(errno));
  }
  if (::fstat(s.file.get(), &s.st) != 0) fail("cannot read", s.path, base::posixError(errno));
  if (!S_ISREG(s.st.st_mode)) throw JobError("cannot read " + s.path.string() + ": not a regular file");
}

InputFile::InputFile(const fs::path& file) : state_(new State) {
  state_->path = file;
  state_->open(AT_FDCWD, file);
  ::posix_fadvise(state_->file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::InputFile(const HeldFolder& folder, const fs::path& name) : state_(new State) {
  State& s = *state_;
  s.path = folder.path() / name;
  s.folder = &folder;
  s.name = name;
  if (!folder.held()) fail("cannot open", s.path, base::posixError(ENOENT));
  s.open(folder.ref(), name);
  // The lock is the one other programs honour on Linux: a file held under
  // it is in use, and once taken here nobody who honours it writes the file
  // until it is closed. The times below are read under it.
  if (::flock(s.file.get(), LOCK_EX | LOCK_NB) != 0) {
    fail("cannot open", s.path, base::posixError(errno == EWOULDBLOCK ? EBUSY : errno));
  }
  // Programs that honour no lock: one that has the file open for writing
  // already makes it in use, and one that opens it later waits until the
  // lease is given up, which the job does, failing, as soon as it sees it.
  // Where leases cannot be had (another user's file, a file system without
  // them), only the check before the replacement remains.
  if (takeReadLease(s.file.get())) {
    s.leased = true;
  } else if (errno == EAGAIN) {
    fail("cannot open", s.path, base::posixError(EBUSY));
  }
  if (::fstat(s.file.get(), &s.st) != 0) fail("cannot read", s.path, base::posixError(errno));
  ::posix_fadvise(s.file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  runRewriteHook(RewriteMoment::kOpened, s.path);
}

InputFile::~InputFile() = default;

void InputFile::State::checkUnwritten() const {
  if (leased && !leaseHolds(file.get())) {
    throw JobError("cannot replace " + path.string() + ": another program is writing it");
  }
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n =
        ::pread(state_->file.get(), buffer, size > SSIZE_MAX ? SSIZE_MAX : size, static_cast<off_t>(offset));
    if (n >= 0) {
      if (state_->folder != nullptr) {
        runRewriteHook(RewriteMoment::kRead, state_->path);
        state_->checkUnwritten();
      }
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) fail("cannot read", state_->path, base::posixError(errno));
  }
}

struct FileReplacement::State {
  fs::path target;
  InputFile::State* old = nullptr;
  int folder = -1;  // the held folder of both files
  std::string tempName;
  base::ScopedFd newFile;
  off_t written = 0;
  off_t flushedTo = 0;  // where the last write-back was started
  bool created = false;
  bool committed = false;

  void init(InputFile::State& oldFile);
  void createNew(mode_t mode);
  void replace();

  ~State() {
    newFile.reset();
    if (created && !committed) ::unlinkat(folder, tempName.c_str(), 0);
  }
};

void FileReplacement::State::createNew(mode_t mode) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = replacementName(old->name, static_cast<unsigned long>(::getpid()), counter++);
    newFile.reset(
        ::openat(folder, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (newFile.valid() || errno != EEXIST) break;
  }
  if (!newFile.valid()) fail("cannot create a new file beside", target, base::posixError(errno));
  created = true;
}

void FileReplacement::State::init(InputFile::State& oldFile) {
  old = &oldFile;
  target = old->path;
  if (old->folder == nullptr) throw JobError("cannot replace " + target.string() + ": not in a held folder");
  folder = old->folder->ref();
  const struct stat& st = old->st;
  // The rename would go around the permissions that writing respects, and
  // a read-only file is read-only for root as well.
  if (base::hasReadOnlyMode(st)) fail("cannot write", target, base::posixError(EACCES));
  if (::faccessat(folder, old->name.c_str(), W_OK, AT_EACCESS) != 0) {
    fail("cannot write", target, base::posixError(errno));
  }

  // Only its owner's until the permissions of the file it replaces are
  // given to it.
  createNew(0600);
  // Only root can give the file back to its owner; anyone else keeps theirs.
  // Owner first: changing it clears set-id bits that the mode then restores.
  if (::fchown(newFile.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM) {
    fail("cannot set the owner of", target, base::posixError(errno));
  }
  if (::fchmod(newFile.get(), st.st_mode & 07777) != 0) {
    fail("cannot set the permissions of", target, base::posixError(errno));
  }
}

FileReplacement::FileReplacement(InputFile& old) : state_(new State) { state_->init(*old.state_); }

FileReplacement::~FileReplacement() = default;

void FileReplacement::append(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(state_->newFile.get(), p, left > SSIZE_MAX ? SSIZE_MAX : left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", state_->target, base::posixError(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
    state_->written += n;
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Start writing to the disk while the rest is being made, so the flush in
  // commit() waits only for the last piece. A hint only: commit() still
  // flushes, and reports what fails.
  constexpr off_t kWriteBack = off_t{8} << 20;
  State& s = *state_;
  if (s.written - s.flushedTo >= kWriteBack) {
    ::sync_file_range(s.newFile.get(), s.flushedTo, s.written - s.flushedTo, SYNC_FILE_RANGE_WRITE);
    s.flushedTo = s.written;
  }
#endif
}

void FileReplacement::State::replace() {
  State& s = *this;
  // The old content must not be replaced by data still in the cache: a crash
  // right after the rename would otherwise leave an empty or partial file.
  if (::fsync(s.newFile.get()) != 0) fail("cannot write", s.target, base::posixError(errno));
  if (!s.newFile.reset()) fail("cannot write", s.target, base::posixError(errno));
  runRewriteHook(RewriteMoment::kBeforeReplace, s.target);

  // A program that ignores the lock may still have written the file: what
  // it wrote is newer than the copy and stays. The name must still name the
  // file that was read, too.
  s.old->checkUnwritten();
  struct stat opened {};
  if (::fstat(s.old->file.get(), &opened) != 0) fail("cannot replace", s.target, base::posixError(errno));
  if (!sameContent(opened, s.old->st)) {
    throw JobError("cannot replace " + s.target.string() + ": another program changed it meanwhile");
  }
  struct stat named {};
  if (::fstatat(s.folder, s.old->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    fail("cannot replace", s.target, base::posixError(errno));
  }
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    throw JobError("cannot replace " + s.target.string() + ": another file took its place");
  }
  if (::renameat(s.folder, s.tempName.c_str(), s.folder, s.old->name.c_str()) != 0) {
    fail("cannot replace", s.target, base::posixError(errno));
  }
  s.committed = true;
  // Makes the rename itself durable. The new content is complete either
  // way, so a folder that cannot be synced is no failure.
  ::fsync(s.folder);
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
