/*
 * Reads a whole regular file on POSIX by opening it without blocking, then checking the type of
 * what was opened.
 */
#include "Quillmere/platform/regular_file.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmere {

std::optional<QByteArray> readRegularFile(const QString& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return std::nullopt;
  }
  struct stat info;
  // QFile now owns fd and closes it on every return; fstat checks the opened file itself, so a
  // FIFO or device is refused.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace quillmere
