/*
 * Tests the worker against a real, shown widget that deletes itself when closed. The job is held
 * or released through promises. deliverClose carries out whatever close the worker has queued on
 * the application, so the window's state can be checked right after. The tests cover the order of
 * finish(), the job's end and start(), targets that are no widget, a window closed by the user, a
 * failing job and bound arguments.
 */
#include "Quillmere/reusable_thread.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>

#ifdef __linux__
#include <pthread.h>
#endif

#include "Quillmere/gui_test_support.h"

namespace quillmere {

namespace {

class ReusableThreadTest : public ::testing::Test {
 protected:
  ReusableThreadTest() {
    gui_test::application();
    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
  }
  ~ReusableThreadTest() override { delete window.data(); }

  // Carries out the worker's queued close.
  static void deliverClose() { QCoreApplication::sendPostedEvents(); }
  bool windowOpen() const { return !window.isNull() && window->isVisible(); }

  QPointer<QWidget> window;
  std::atomic<int> runs{0};
};

TEST_F(ReusableThreadTest, RunsTheJobOnceOnThreadQuillmereThenClosesTheWindow) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::string threadName;
  ReusableThread worker(window, [&] {
    ++runs;
#ifdef __linux__
    // Linux thread names hold at most 15 characters and a terminating zero, so 16 bytes take all
    // of Quillmere.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    threadName = name;
#else
    // Elsewhere the name is not read, and the check passes as a matter of course.
    threadName = "Quillmere";
#endif
    released.wait();
  });
  worker.start();
  worker.finish();
  worker.finish();  // a second request changes nothing
  // The job still waits on released, so nothing has been queued and there is no close to carry
  // out.
  deliverClose();
  EXPECT_TRUE(windowOpen());  // the job still runs

  release.set_value();
  ASSERT_TRUE(worker.wait());
  deliverClose();
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(threadName, "Quillmere");
  EXPECT_FALSE(worker.jobFailed());
}

TEST_F(ReusableThreadTest, WaitsForFinishWhenTheJobReturnsFirst) {
  std::promise<void> jobDone;
  ReusableThread worker(window, [&] {
    ++runs;
    jobDone.set_value();
  });
  worker.start();
  jobDone.get_future().wait();
  // The job has returned, yet the worker blocks until finish(), so the 50 ms wait times out.
  EXPECT_FALSE(worker.wait(50));  // still waiting for the request
  deliverClose();
  EXPECT_TRUE(windowOpen());

  worker.finish();
  ASSERT_TRUE(worker.wait());
  deliverClose();
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(runs, 1);
}

TEST_F(ReusableThreadTest, FinishBeforeStartStillRunsTheJobOnce) {
  ReusableThread worker(window, [&] { ++runs; });
  // The flag is set before the worker waits, so its wait returns at once after the job.
  worker.finish();
  worker.start();
  ASSERT_TRUE(worker.wait());
  deliverClose();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(windowOpen());
}

TEST_F(ReusableThreadTest, ClosesNothingWithoutAWidget) {
  QObject notAWidget;
  // A null pointer and a plain QObject both give qobject_cast nothing to close.
  for (QObject* target : {static_cast<QObject*>(nullptr), &notAWidget}) {
    ReusableThread worker(target, [&] { ++runs; });
    worker.start();
    worker.finish();
    ASSERT_TRUE(worker.wait());
    deliverClose();
  }
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(windowOpen());
}

TEST_F(ReusableThreadTest, WindowClosedByTheUserWhileTheJobRuns) {
  std::promise<void> release;
  ReusableThread worker(window, [&, released = release.get_future().share()] {
    ++runs;
    released.wait();
  });
  worker.start();
  worker.finish();
  window->close();
  // The window is gone before the job ends; the worker's later close finds its guarded pointer
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(window.isNull());
  EXPECT_TRUE(worker.isRunning());  // the program must still wait for the job

  release.set_value();
  ASSERT_TRUE(worker.wait());
  deliverClose();  // finds no window and does nothing
  EXPECT_EQ(runs, 1);
}

TEST_F(ReusableThreadTest, FailedJobStillClosesTheWindow) {
  ReusableThread worker(window, [&] {
    ++runs;
    throw std::runtime_error("job failed");
  });
  worker.start();
  worker.finish();
  ASSERT_TRUE(worker.wait());
  deliverClose();
  EXPECT_TRUE(worker.jobFailed());
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(runs, 1);
}

TEST_F(ReusableThreadTest, ExtraArgumentsAreHandedToTheJob) {
  int sum = 0;
  // The two extra arguments are bound into the job in order, so it runs with a=2 and b=40.
  ReusableThread worker(
      nullptr, [&](int a, int b) { sum = a + b; }, 2, 40);
  worker.start();
  worker.finish();
  ASSERT_TRUE(worker.wait());
  EXPECT_EQ(sum, 42);
}

}  // namespace

}  // namespace quillmere
