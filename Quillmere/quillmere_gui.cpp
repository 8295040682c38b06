/*
 * Builds the progress window. The icon file and the form are each read once through
 * readRegularFile, and the form is loaded with QUiLoader into the central widget. It is then given
 * margins and a shadow, sized, centred and shown, and the dots animation is started on its label.
 * The icon is read before createUI because createUI hands the same picture to the form's
 * logo_label. Every fault is raised by fail() as a std::runtime_error out of the constructor.
 */
#include "Quillmere/quillmere_gui.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QColor>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QUiLoader>

#include <optional>
#include <stdexcept>

#include "Quillmere/platform/regular_file.h"

namespace quillmere {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Every image in `bytes`, as QIcon takes them from a file: the format is
// recognised from the content.
QIcon iconFrom(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QIcon icon;
  // The do-while reads at least one image, so a single-image file gives one pixmap and a
  // multi-image file one per image; unreadable images are skipped, leaving an empty icon for bytes
  // no reader knows.
  do {
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  } while (reader.jumpToNextImage());
  return icon;
}

}  // namespace

Quillmere_GUI::Quillmere_GUI(const QString& programDir, QWidget* parent)
    : QMainWindow(parent),
      _windowExists(false),
      _oldPos(x(), y()),
      _draggableWindow(true),
      currentDir(programDir) {
  setObjectName(QStringLiteral("Quillmere_GUI"));
  setWindowTitle(QStringLiteral("Processing..."));
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

  // Read once, without waiting: a FIFO of that name sets no icon, as a
  // folder does.
  const QString icon_file = QDir(currentDir).filePath(QStringLiteral("FLogo.ui"));
  if (const std::optional<QByteArray> icon = readRegularFile(icon_file)) {
    setWindowIcon(iconFrom(*icon));
    _logo.loadFromData(*icon);
  }

  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  // Faults found in createUI throw before initUI shows anything, while a missing processing_label
  // is found only after the show.
  createUI();
  initUI();

  auto* label = _window->findChild<QLabel*>(QStringLiteral("processing_label"));
  if (label == nullptr) fail(QStringLiteral("the window form has no label processing_label"));
  loadingLabel(label, QStringLiteral("Processing"));
}

void Quillmere_GUI::createUI() {
  const QString ui_file_name = QDir(currentDir).filePath(QStringLiteral("Quillmere.ui"));
  const std::optional<QByteArray> formBytes = readRegularFile(ui_file_name);
  if (!formBytes) fail(QStringLiteral("cannot read the regular file ") + ui_file_name);
  QBuffer form;
  form.setData(*formBytes);
  form.open(QIODevice::ReadOnly);

  QUiLoader loader;
  // Pictures named in the form are found beside it.
  loader.setWorkingDirectory(QDir(currentDir));
  // The form is loaded without a parent; setCentralWidget then gives it to this window, which owns
  // it from there on.
  _window = loader.load(&form, nullptr);
  if (_window == nullptr) fail(QStringLiteral("cannot build the window form: ") + loader.errorString());
  setCentralWidget(_window);

  // The form names no picture file, which the loader would open blindly and
  // wait on were it a FIFO: its logo is the icon file's picture, read above.
  if (auto* logo = _window->findChild<QLabel*>(QStringLiteral("logo_label"))) logo->setPixmap(_logo);

  auto* layout = _window->findChild<QLayout*>(QStringLiteral("horizontalLayout"));
  if (layout == nullptr) fail(QStringLiteral("the window form has no layout horizontalLayout"));
  layout->setContentsMargins(6, 7, 6, 15);

  addWidgetShadow(_window, 0, 4, 10);
  // Sized from the hint while the label still holds the form's own text, before the first dots
  // step replaces it.
  resize(sizeHint());
  center();
}

void Quillmere_GUI::initUI() {
  if (_window != nullptr) show();
  _windowExists = true;
}

void Quillmere_GUI::center() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) fail(QStringLiteral("there is no primary screen"));
  QRect qtRectangle = frameGeometry();
  const QPoint centerPoint = screen->availableGeometry().center();
  qtRectangle.moveCenter(centerPoint);
  move(qtRectangle.topLeft());
}

void Quillmere_GUI::addWidgetShadow(QWidget* target, int x, int y, int shadowRadius) {
  auto* shadowEffect = new QGraphicsDropShadowEffect(this);
  shadowEffect->setBlurRadius(shadowRadius);
  shadowEffect->setXOffset(x);
  shadowEffect->setYOffset(y);
  // Alpha 204 of 255 makes the shadow about 80 percent opaque.
  shadowEffect->setColor(QColor(30, 30, 30, 204));
  target->setGraphicsEffect(shadowEffect);
}

// Presses of any button land here, including those the label passes on; only the global position
// is kept as the start of the drag.
void Quillmere_GUI::mousePressEvent(QMouseEvent* event) { _oldPos = event->globalPos(); }

void Quillmere_GUI::mouseMoveEvent(QMouseEvent* event) {
  if (!_draggableWindow) return;
  const QPoint delta = QPoint(event->globalPos() - _oldPos);
  // Example: a press at (100,100) then a move to (115,96) moves the window by (15,-4), and the
  // next move is measured from (115,96).
  move(x() + delta.x(), y() + delta.y());
  _oldPos = event->globalPos();
}

void Quillmere_GUI::closeEvent(QCloseEvent* event) {
  _windowExists = false;
  event->accept();
}

}  // namespace quillmere
