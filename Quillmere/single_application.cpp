#include "Quillmere/single_application.h"

#include <stdexcept>

#include "Quillmere/platform/instance_marker.h"

namespace quillmere {

SingleApplication::SingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv), _memory(new QSharedMemory(this)) {
  nameInstanceMarker(*_memory, key);
  if (_memory->attach()) return;
  const QSharedMemory::SharedMemoryError attachError = _memory->error();
  if (_memory->create(1)) return;
  // The marker only tells that an instance runs, and nothing refuses a
  // second one: another user's file or segment is no reason to stop.
  if (instanceMarkerHeldByAnotherUser(*_memory, attachError)) return;
  throw std::runtime_error(_memory->errorString().toStdString());
}

}  // namespace quillmere
