#ifndef QUILLMERE_PLATFORM_REGULAR_FILE_H_
#define QUILLMERE_PLATFORM_REGULAR_FILE_H_

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillmere {

// The whole content of `path` when it is a regular file (a link to one
// counts), or nothing: a folder, a FIFO, a device, or a file that cannot be
// opened or read. Never waits on a FIFO for a writer.
std::optional<QByteArray> readRegularFile(const QString& path);

}  // namespace quillmere

#endif  // QUILLMERE_PLATFORM_REGULAR_FILE_H_
