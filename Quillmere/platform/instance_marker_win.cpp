#include "platform/instance_marker.h"

namespace quillmere {

void nameInstanceMarker(QSharedMemory& memory, const QString& key) { memory.setKey(key); }

// The segment lives in the user's session, where no other user makes one.
bool instanceMarkerHeldByAnotherUser(const QSharedMemory&, QSharedMemory::SharedMemoryError) { return false; }

}  // namespace quillmere
