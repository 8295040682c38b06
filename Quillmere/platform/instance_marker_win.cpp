#include "platform/instance_marker.h"

namespace quillmere {

void nameInstanceMarker(QSharedMemory& memory, const QString& key) { memory.setKey(key); }

}  // namespace quillmere
