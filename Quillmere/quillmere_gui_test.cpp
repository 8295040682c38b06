/*
 * Tests the progress window's construction and behaviour. The fixture writes a valid form into a
 * temporary folder before each test, and build() makes a window from it. Mouse events are sent to
 * the label so they reach the window as the system's would. A closed window deletes itself, so the
 * fixture keeps it behind a QPointer and deletes only what is left.
 */
#include "Quillmere/quillmere_gui.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Quillmere/gui_test_support.h"
#include "test_support/test_support.h"

namespace quillmere {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeBytes;

namespace {

// Counts how often a progress window is shown, to tell failures before the
// show from failures after it.
class ShowCounter : public QObject {
 public:
  int shows = 0;

 protected:
  // Returning false lets every event go on; only Show events of the top-level window named
  // Quillmere_GUI are counted.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Quillmere_GUI") &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      ++shows;
    }
    return false;
  }
};

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    gui_test::application();
    writeBytes(dir.path() / "Quillmere.ui", gui_test::formText());
  }
  ~WindowTest() override { delete window.data(); }

  Quillmere_GUI& build() {
    window = new Quillmere_GUI(gui_test::toQString(dir.path()));
    return *window;
  }

  QLabel* label() const { return window->findChild<QLabel*>(QStringLiteral("processing_label")); }

  // A mouse event as the system would hand it to the label under the cursor;
  // the label leaves it to the window.
  void sendMouse(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    QLabel* target = label();
    // The label's local position is derived from the global one, which is all mouseMoveEvent
    // reads; sendEvent delivers the event at once.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  TempDir dir;
  QPointer<Quillmere_GUI> window;
};

TEST_F(WindowTest, IsShownFramelessOnTopAndCentred) {
  Quillmere_GUI& w = build();
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(w.windowExists());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Processing..."));
  EXPECT_EQ(w.objectName(), QStringLiteral("Quillmere_GUI"));
  EXPECT_EQ(w.windowFlags(), Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
  EXPECT_FALSE(w.hasMouseTracking());

  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(w.frameGeometry().center(), available.center());
  // Sized by the hint taken before the dots replaced the form's widest text.
  EXPECT_EQ(w.height(), w.sizeHint().height());
  EXPECT_GE(w.width(), w.sizeHint().width());
}

TEST_F(WindowTest, FormGetsMarginsAndDropShadow) {
  Quillmere_GUI& w = build();
  QWidget* form = w.centralWidget();
  ASSERT_NE(form, nullptr);
  auto* layout = form->findChild<QLayout*>(QStringLiteral("horizontalLayout"));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->contentsMargins(), QMargins(6, 7, 6, 15));

  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(form->graphicsEffect());
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->xOffset(), 0);
  EXPECT_EQ(shadow->yOffset(), 4);
  EXPECT_EQ(shadow->blurRadius(), 10);
  EXPECT_EQ(shadow->color(), QColor(30, 30, 30, 204));
}

TEST_F(WindowTest, DragsWithAnyButtonByTheCursorsDisplacement) {
  // Each button gets a fresh window, deleted at the end of the loop, so every drag starts from a
  // newly centred position.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(button);
    Quillmere_GUI& w = build();
    const QPoint start = w.pos();
    const QPoint grab = label()->mapToGlobal(QPoint(3, 3));

    sendMouse(QEvent::MouseButtonPress, grab, button, button);
    sendMouse(QEvent::MouseMove, grab + QPoint(15, -4), Qt::NoButton, button);
    sendMouse(QEvent::MouseMove, grab + QPoint(40, 25), Qt::NoButton, button);
    // The first move shifts the window by (15,-4), the second by the remaining (25,29), adding up
    // to the cursor's whole displacement.
    EXPECT_EQ(w.pos(), start + QPoint(40, 25));
    sendMouse(QEvent::MouseButtonRelease, grab + QPoint(40, 25), button, Qt::NoButton);

    // A new drag starts from its own press, wherever the cursor went between.
    const QPoint second = grab + QPoint(300, 200);
    sendMouse(QEvent::MouseButtonPress, second, button, button);
    // A press only records the cursor, so the window stays where the first drag left it.
    EXPECT_EQ(w.pos(), start + QPoint(40, 25));
    sendMouse(QEvent::MouseMove, second + QPoint(-7, 9), Qt::NoButton, button);
    // (40,25) plus the second drag's (-7,9) gives (33,34).
    EXPECT_EQ(w.pos(), start + QPoint(33, 34));
    delete window.data();
  }
}

TEST_F(WindowTest, MovingWithoutAButtonLeavesTheWindow) {
  Quillmere_GUI& w = build();
  const QPoint start = w.pos();
  const QPoint grab = label()->mapToGlobal(QPoint(3, 3));
  sendMouse(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  sendMouse(QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
  // With no button held, the move must leave the window where it was.
  sendMouse(QEvent::MouseMove, grab + QPoint(50, 50), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(w.pos(), start);
}

// The form's logo shows the icon file's picture, read once with the icon.
TEST_F(WindowTest, IconFileSetOnlyWhenARegularFile) {
  auto logo = [this] { return window->findChild<QLabel*>(QStringLiteral("logo_label")); };
  // A folder named FLogo.ui gives neither an icon nor a logo picture, yet the form's logo_label
  // still exists.
  fs::create_directory(dir.path() / "FLogo.ui");
  EXPECT_TRUE(build().windowIcon().isNull());
  ASSERT_NE(logo(), nullptr);
  EXPECT_TRUE(logo()->pixmap(Qt::ReturnByValue).isNull());
  delete window.data();

  fs::remove(dir.path() / "FLogo.ui");
  fs::copy_file(gui_test::sourceFile("FLogo.ui"), dir.path() / "FLogo.ui");
  EXPECT_FALSE(build().windowIcon().isNull());
  // The copied icon file's picture is expected at 128 by 128 on the logo label.
  EXPECT_EQ(logo()->pixmap(Qt::ReturnByValue).size(), QSize(128, 128));
}

TEST_F(WindowTest, FormFaultsFailConstructionBeforeOrAfterTheShow) {
  struct Case {
    const char* what;
    std::string form;  // empty: no form file at all
    int shows;
  };
  // A fault found in createUI leaves the window unshown (0 shows), while a form without
  // processing_label fails after the show (1 show).
  const Case cases[] = {
      {"no form", "", 0},
      {"a folder as the form", "folder", 0},
      {"not a form", "<ui version=\"4.0\"><widget", 0},
      {"no horizontalLayout", gui_test::formText("\"horizontalLayout\"", "\"otherLayout\""), 0},
      {"no processing_label", gui_test::formText("\"processing_label\"", "\"other_label\""), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all clears either the file or the folder left by the previous case.
    fs::remove_all(dir.path() / "Quillmere.ui");
    if (c.form == "folder") {
      fs::create_directory(dir.path() / "Quillmere.ui");
    } else if (!c.form.empty()) {
      writeBytes(dir.path() / "Quillmere.ui", c.form);
    }
    ShowCounter counter;
    gui_test::application().installEventFilter(&counter);
    // The new-expression throws, so window keeps its previous value; the partly built window is
    // destroyed, which is why no top-level widget may still be visible below.
    EXPECT_THROW(build(), std::runtime_error);
    gui_test::application().removeEventFilter(&counter);
    EXPECT_EQ(counter.shows, c.shows);
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->isVisible());
  }
}

TEST_F(WindowTest, CloseIsAcceptedAndDeletesTheWindow) {
  Quillmere_GUI& w = build();
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.windowExists());
  // Delivering the deferred delete queued by the close turns the QPointer null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

}  // namespace

}  // namespace quillmere
