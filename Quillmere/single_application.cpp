#include "single_application.h"

#include <stdexcept>

#include "platform/instance_marker.h"

namespace quillmere {

SingleApplication::SingleApplication(int& argc, char** argv, const QString& key)
    : QApplication(argc, argv), _memory(new QSharedMemory(this)) {
  nameInstanceMarker(*_memory, key);
  if (_memory->attach()) return;
  if (_memory->create(1)) return;
  throw std::runtime_error(_memory->errorString().toStdString());
}

}  // namespace quillmere
