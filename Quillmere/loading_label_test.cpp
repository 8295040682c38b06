/*
 * Checks the dots animation of the progress window's label. Each test builds a real window from a
 * form written into a temporary folder and takes its label and its timer. It then drives steps by
 * hand, either by emitting the timer's timeout or by calling loadingStep, and checks what happens
 * once the window is closed or the label is gone.
 */
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include "Quillmere/gui_test_support.h"
#include "Quillmere/quillmere_gui.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace {

class LoadingLabelTest : public ::testing::Test {
 protected:
  LoadingLabelTest() {
    gui_test::application();
    testing_support::writeBytes(dir.path() / "Quillmere.ui", gui_test::formText());
    window = new Quillmere_GUI(gui_test::toQString(dir.path()));
    label = window->findChild<QLabel*>(QStringLiteral("processing_label"));
    // With no name given, findChild returns the first QTimer among the window's descendants.
    timer = window->findChild<QTimer*>();
  }
  // The QPointer is null once a closed window has deleted itself, and deleting null does nothing.
  ~LoadingLabelTest() override { delete window.data(); }

  testing_support::TempDir dir;
  QPointer<Quillmere_GUI> window;
  QLabel* label = nullptr;
  QTimer* timer = nullptr;
};

TEST_F(LoadingLabelTest, CyclesZeroToThreeDotsStartingWithOne) {
  ASSERT_NE(label, nullptr);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 400);
  EXPECT_FALSE(timer->isSingleShot());

  // The first step is part of construction; the timer drives the rest.
  const char* expected[] = {"Processing.", "Processing..", "Processing...", "Processing",
                            "Processing.", "Processing..", "Processing...", "Processing"};
  int widths[4] = {};
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    // Emitting timeout from this thread runs the step at once instead of waiting 400 ms.
    if (step > 0) emit timer->timeout({});
    EXPECT_EQ(label->text(), QString::fromLatin1(expected[step]));
    EXPECT_EQ(label->size(), label->sizeHint());
    EXPECT_EQ(label->minimumSize(), label->maximumSize());
    // Index 1 gets the one-dot width of step 0, index 3 the three-dot width of step 2 and index 0
    // the bare text of step 3, so widths[n] is the width with n dots.
    widths[(step + 1) % 4] = label->width();
  }
  EXPECT_LT(widths[0], widths[1]);
  EXPECT_LT(widths[1], widths[2]);
  EXPECT_LT(widths[2], widths[3]);
}

TEST_F(LoadingLabelTest, StopsOnceTheWindowHasClosed) {
  window->loadingStep();
  const QString shown = label->text();
  window->close();
  window->loadingStep();
  EXPECT_EQ(label->text(), shown);
  EXPECT_FALSE(timer->isActive());

  // The timer goes with the window.
  QPointer<QTimer> guard(timer);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_F(LoadingLabelTest, MakesNoStepWhenStartedOnAClosedWindow) {
  window->close();
  QLabel other(QStringLiteral("form text"));
  window->loadingLabel(&other, QStringLiteral("Processing"));
  EXPECT_EQ(other.text(), QStringLiteral("form text"));
  EXPECT_FALSE(timer->isActive());
}

TEST_F(LoadingLabelTest, EndsSilentlyWhenTheLabelIsGone) {
  delete label;
  window->loadingStep();
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace

}  // namespace quillmere
