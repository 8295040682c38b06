#ifndef QUILLMERE_REUSABLE_THREAD_H_
#define QUILLMERE_REUSABLE_THREAD_H_

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

namespace quillmere {

// The worker: runs one job exactly once on a thread named "Quillmere", waits
// until finish() has been called, then has the window closed on the GUI
// thread. It owns neither the window nor the job.
class ReusableThread : public QThread {
  Q_OBJECT

 public:
  ReusableThread(QObject* window, std::function<void()> target);

  // Extra job arguments are bound into the job, in order.
  template <typename Target, typename First, typename... Rest>
  ReusableThread(QObject* window, Target target, First first, Rest... rest)
      : ReusableThread(window, std::function<void()>(
                                   [target, first, rest...] { std::invoke(target, first, rest...); })) {}

  // Lets the worker close the window and end once the job has run. Any
  // thread, any time, any number of times.
  void finish();

  // Whether the job ended by raising an error. Read it after wait().
  bool jobFailed() const { return _jobFailed; }

 protected:
  void run() override;

 private:
  void waitForFinish();
  void closeWindow();

  std::atomic<bool> _finishIndicator{false};
  QPointer<QObject> _window;
  std::function<void()> _callable;

  std::mutex _finishMutex;
  std::condition_variable _finishRequested;
  std::atomic<bool> _jobFailed{false};
};

}  // namespace quillmere

#endif  // QUILLMERE_REUSABLE_THREAD_H_
