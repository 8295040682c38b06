#include "Quillmere/platform/regular_file.h"

#include <QFile>
#include <QFileInfo>

namespace quillmere {

// Windows has no FIFOs in folders: a file of the name either is a regular
// file, or a folder, which is not read.
std::optional<QByteArray> readRegularFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace quillmere
