#include "file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "base/scoped_fd_posix.h"
#include "base/system_error.h"
#include "base/read_only_posix.h"
#include "job_error.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A new file beside `target`, only its owner's until the permissions of the
// file it replaces are given to it.
int createBeside(const fs::path& target, mode_t mode, std::string& path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = target.native() + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself durable. The new content is complete either way,
// so a folder that cannot be synced is no failure.
void syncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  base::ScopedFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

struct InputFile::State {
  fs::path path;
  base::ScopedFd file;
  struct stat st {};
};

InputFile::InputFile(const fs::path& file) : state_(new State) {
  State& s = *state_;
  s.path = file;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  s.file.reset(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!s.file.valid()) {
    if (errno == ELOOP) throw JobError("cannot read " + file.string() + ": it is a symbolic link");
    fail("cannot open", file, base::posixError(errno));
  }
  if (::fstat(s.file.get(), &s.st) != 0) fail("cannot read", file, base::posixError(errno));
  if (!S_ISREG(s.st.st_mode)) throw JobError("cannot read " + file.string() + ": not a regular file");
  ::posix_fadvise(s.file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

InputFile::~InputFile() = default;

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n =
        ::pread(state_->file.get(), buffer, size > SSIZE_MAX ? SSIZE_MAX : size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) fail("cannot read", state_->path, base::posixError(errno));
  }
}

struct FileReplacement::State {
  fs::path target;
  std::unique_ptr<InputFile> owned;  // the old file, when opened here
  InputFile* old = nullptr;
  std::string tempPath;
  base::ScopedFd newFile;
  off_t written = 0;
  off_t flushedTo = 0;  // where the last write-back was started
  bool created = false;
  bool committed = false;

  void init(const fs::path& file, InputFile* oldFile);
  void replace();

  ~State() {
    newFile.reset();
    if (created && !committed) ::unlink(tempPath.c_str());
  }
};

void FileReplacement::State::init(const fs::path& file, InputFile* oldFile) {
  target = file;
  old = oldFile;
  if (old != nullptr) {
    const struct stat& st = old->state_->st;
    // The rename would go around the permissions that writing respects, and
    // a read-only file is read-only for root as well.
    if (base::hasReadOnlyMode(st)) fail("cannot write", target, base::posixError(EACCES));
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      fail("cannot write", target, base::posixError(errno));
    }
  }

  newFile.reset(createBeside(target, old != nullptr ? 0600 : 0666, tempPath));
  if (!newFile.valid()) fail("cannot create a new file beside", target, base::posixError(errno));
  created = true;
  if (old != nullptr) {
    const struct stat& st = old->state_->st;
    // Only root can give the file back to its owner; anyone else keeps theirs.
    // Owner first: changing it clears set-id bits that the mode then restores.
    if (::fchown(newFile.get(), st.st_uid, st.st_gid) != 0 && errno != EPERM) {
      fail("cannot set the owner of", target, base::posixError(errno));
    }
    if (::fchmod(newFile.get(), st.st_mode & 07777) != 0) {
      fail("cannot set the permissions of", target, base::posixError(errno));
    }
  }
}

FileReplacement::FileReplacement(InputFile& old) : state_(new State) { state_->init(old.state_->path, &old); }

FileReplacement::FileReplacement(const fs::path& file) : state_(new State) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0) {
    state_->owned.reset(new InputFile(file));
    state_->init(file, state_->owned.get());
  } else if (errno == ENOENT) {
    state_->init(file, nullptr);
  } else {
    fail("cannot write", file, base::posixError(errno));
  }
}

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

  // The path must still name the file that was read, and nothing may have
  // taken the place of a file that was missing.
  struct stat now {};
  if (::lstat(s.target.c_str(), &now) == 0) {
    const struct stat* was = s.old != nullptr ? &s.old->state_->st : nullptr;
    if (was == nullptr || !S_ISREG(now.st_mode) || now.st_dev != was->st_dev || now.st_ino != was->st_ino) {
      throw JobError("cannot replace " + s.target.string() + ": another file took its place");
    }
  } else if (errno != ENOENT || s.old != nullptr) {
    fail("cannot replace", s.target, base::posixError(errno));
  }
  if (::rename(s.tempPath.c_str(), s.target.c_str()) != 0) {
    fail("cannot replace", s.target, base::posixError(errno));
  }
  s.committed = true;
  syncFolderOf(s.target);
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
