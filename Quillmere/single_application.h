#ifndef QUILLMERE_SINGLE_APPLICATION_H_
#define QUILLMERE_SINGLE_APPLICATION_H_

#include <QApplication>
#include <QSharedMemory>
#include <QString>

namespace quillmere {

// The application object. It holds the single-instance marker: a one-byte
// shared-memory segment under `key` (the user's own, see
// platform/instance_marker.h) that lives as long as the object. A later
// instance attaches to the marker of a running one and goes on just the same;
// nothing refuses a second instance. When another user's file or segment
// keeps the marker from the user, the application goes on without it.
class SingleApplication : public QApplication {
  Q_OBJECT

 public:
  // Throws std::runtime_error with the marker's error text when the segment
  // can neither be attached to nor created for any other reason.
  SingleApplication(int& argc, char** argv, const QString& key);

 private:
  QSharedMemory* _memory;
};

}  // namespace quillmere

#endif  // QUILLMERE_SINGLE_APPLICATION_H_
