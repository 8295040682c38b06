#include "Quillmere/platform/instance_marker.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quillmere {

namespace {

// The user's runtime folder when it is really theirs alone, or empty.
QString privateRuntimeFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir == nullptr || dir[0] != '/') return QString();
  struct stat info;
  if (::lstat(dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return QString();
  }
  return QFile::decodeName(dir);
}

}  // namespace

// Qt keys a segment by a file whose identity picks a system-wide System V
// segment. In the shared temporary folder under one name, the first user's
// segment (left behind for good by a killed instance) locked every other
// user out. The file goes into the user's own runtime folder under the
// key's name, or else its name in the temporary folder carries the user's
// id. Native keys both: a plain key would add Qt's lock, a semaphore keyed
// by one more file of a known name in the temporary folder.
void nameInstanceMarker(QSharedMemory& memory, const QString& key) {
  QString folder = privateRuntimeFolder();
  QString name = key;
  if (folder.isEmpty()) {
    folder = QDir::tempPath();
    name += QLatin1Char('-') + QString::number(::geteuid());
  }
  memory.setNativeKey(folder + QLatin1Char('/') + name);
}

// The key file's inode picks the segment's key, and every key a file system
// can give may already name another user's segment; in the shared temporary
// folder the key file's name itself may hold another user's link.
bool instanceMarkerHeldByAnotherUser(const QSharedMemory& memory,
                                     QSharedMemory::SharedMemoryError attachError) {
  // The user's own segment is made for the user, who may always attach to it.
  if (attachError == QSharedMemory::PermissionDenied) return true;
  // What Qt finds at the key file's name when it is not the user's own file:
  // a link, dangling or not, or anything another user put there.
  struct stat info;
  return ::lstat(QFile::encodeName(memory.nativeKey()).constData(), &info) == 0 &&
         (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid());
}

}  // namespace quillmere
