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

// Whether the marker `memory`, which could be neither attached to nor
// created, is kept from the user by another user's file or segment in its
// place; `attachError` is what the attach reported. No name can be kept
// free of those on Linux, where segments are keyed system-wide.
bool instanceMarkerHeldByAnotherUser(const QSharedMemory& memory,
                                     QSharedMemory::SharedMemoryError attachError);

}  // namespace quillmere

#endif  // QUILLMERE_PLATFORM_INSTANCE_MARKER_H_
