// Another program that writes a file in place while a job rewrites it, at a
// moment of the rewrite that a test chooses.
#ifndef QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_
#define QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_

#include <filesystem>
#include <fstream>
#include <string>

#include "Quillmere/core/platform/file_stream.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillmere {

namespace in_place_writer {

// A moment of a rewrite: the `nth` time the rewrite reaches `moment`.
struct Moment {
  const char* what;
  RewriteMoment moment;
  int nth;
};

// Another program that opens `file` for writing with truncation, as an
// exporter that honours no lock does, and writes `bytes`, at `when` while it
// is set. On Windows the open shares everything and still fails while a
// rewrite holds the file. On Linux the open waits while the rewrite holds a
// read lease on the file, as the kernel makes it: the writer is then a
// process of its own, started once the break of the lease is under way, so
// that the job can see it. Unset on destruction.
class WriterAt {
 public:
  WriterAt(const std::filesystem::path& file, const std::string& bytes, const Moment& when)
      : file_(file), bytes_(bytes) {
    setRewriteHook([this, when](RewriteMoment moment, const std::filesystem::path&) {
      if (moment == when.moment && ++reached_ == when.nth) write();
    });
  }
  ~WriterAt() {
    setRewriteHook(nullptr);
    finish();
  }
  WriterAt(const WriterAt&) = delete;
  WriterAt& operator=(const WriterAt&) = delete;

  // Waits for the writer to be done; then whether it wrote.
  bool finish() {
#ifndef _WIN32
    if (child_ > 0) {
      int status = 0;
      wrote_ = ::waitpid(child_, &status, 0) == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      child_ = -1;
    }
#endif
    return wrote_;
  }

 private:
  void write() {
#ifdef _WIN32
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    out.close();
    wrote_ = static_cast<bool>(out);
#else
    const int fd = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      wrote_ = writeAll(fd);
      return;
    }
    if (errno != EWOULDBLOCK) return;
    child_ = ::fork();
    if (child_ == 0) {
      // The job's descriptors, copied by fork, would keep its lease alive.
      ::close_range(3, ~0U, 0);
      const int waited = ::open(file_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      ::_exit(waited >= 0 && writeAll(waited) ? 0 : 1);
    }
#endif
  }

#ifndef _WIN32
  bool writeAll(int fd) const {
    const bool ok = ::write(fd, bytes_.data(), bytes_.size()) == static_cast<ssize_t>(bytes_.size());
    return ::close(fd) == 0 && ok;
  }
  pid_t child_ = -1;
#endif

  std::filesystem::path file_;
  std::string bytes_;
  int reached_ = 0;
  bool wrote_ = false;
};

}  // namespace in_place_writer

}  // namespace quillmere

#endif  // QUILLMERE_CORE_TEST_SUPPORT_IN_PLACE_WRITER_H_
