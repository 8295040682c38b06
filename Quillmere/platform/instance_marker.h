#ifndef QUILLMERE_PLATFORM_INSTANCE_MARKER_H_
#define QUILLMERE_PLATFORM_INSTANCE_MARKER_H_

#include <QSharedMemory>
#include <QString>

namespace quillmere {

// Gives `memory` the name of the single-instance marker `key` for the user
// who runs the program, so that no other user's instance, running or
// killed, can hold it. On Windows that is the key itself: Qt's segment lives
// in the user's session.
void nameInstanceMarker(QSharedMemory& memory, const QString& key);

}  // namespace quillmere

#endif  // QUILLMERE_PLATFORM_INSTANCE_MARKER_H_
