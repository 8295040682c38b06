#include "Quillmere/reusable_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace quillmere {

ReusableThread::ReusableThread(QObject* window, std::function<void()> target)
    : _window(window), _callable(std::move(target)) {
  setObjectName(QStringLiteral("Quillmere"));
}

void ReusableThread::finish() {
  {
    std::lock_guard<std::mutex> lock(_finishMutex);
    _finishIndicator = true;
  }
  _finishRequested.notify_all();
}

void ReusableThread::run() {
  // A failed job is neither shown nor logged; the window closes all the same
  // and the program tells the failure only by its exit code.
  try {
    if (_callable) _callable();
  } catch (...) {
    _jobFailed = true;
  }
  waitForFinish();
  closeWindow();
}

void ReusableThread::waitForFinish() {
  std::unique_lock<std::mutex> lock(_finishMutex);
  _finishRequested.wait(lock, [this] { return _finishIndicator.load(); });
}

void ReusableThread::closeWindow() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // The window may be closed and deleted on the GUI thread at any moment, so
  // only the GUI thread looks behind the guarded pointer; the worker only
  // hands it over.
  QMetaObject::invokeMethod(
      app,
      [window = _window] {
        if (auto* widget = qobject_cast<QWidget*>(window.data())) widget->close();
      },
      Qt::QueuedConnection);
}

}  // namespace quillmere
