#include "Quillmere/platform/instance_marker.h"

namespace quillmere {

void nameInstanceMarker(QSharedMemory& memory, const QString& key) { memory.setKey(key); }

// The segment's name lives in the user's session; another user's segment
// there is not looked for.
bool instanceMarkerHeldByAnotherUser(const QSharedMemory&, QSharedMemory::SharedMemoryError) { return false; }

}  // namespace quillmere
