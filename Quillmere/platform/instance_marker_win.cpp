#include "platform/instance_marker.h"

void nameInstanceMarker(QSharedMemory& memory, const QString& key) { memory.setKey(key); }
