#ifndef QUILLMERE_QUILLMERE_GUI_H_
#define QUILLMERE_QUILLMERE_GUI_H_

#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

class QCloseEvent;
class QMouseEvent;
class QTimer;

namespace quillmere {

// The progress window: frameless, always on top, centred on the primary
// screen, dragged with any mouse button. Its content is the Designer form
// Quillmere.ui of the program folder, whose label `processing_label` shows
// "Processing" with zero to three dots and whose label `logo_label`, if any,
// the picture of the icon file FLogo.ui. It deletes itself once closed.
class Quillmere_GUI : public QMainWindow {
  Q_OBJECT

 public:
  // Builds and shows the window and starts the dots animation. Throws
  // std::runtime_error when the form cannot be built or lacks
  // `horizontalLayout` (nothing shown yet) or `processing_label` (after the
  // show), or when there is no primary screen.
  explicit Quillmere_GUI(const QString& programDir, QWidget* parent = nullptr);

  void addWidgetShadow(QWidget* target, int x = 0, int y = 0, int shadowRadius = 8);

  // Starts the dots animation on `label`: one step at once, then one every
  // 400 ms on the GUI thread while the window exists.
  void loadingLabel(QLabel* label, const QString& text);

  // One step of the dots animation; the step timer calls it.
  void loadingStep();

  bool windowExists() const { return _windowExists; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createUI();
  void initUI();
  void center();
  void stopLoading();

  bool _windowExists;
  QPoint _oldPos;
  bool _draggableWindow;
  QString currentDir;
  QWidget* _window = nullptr;
  QPixmap _logo;  // the icon file's picture, for the form's logo_label

  QPointer<QLabel> _loadingLabel;
  QString _loadingText;
  QString label_dots;
  QTimer* _loadingTimer = nullptr;
};

}  // namespace quillmere

#endif  // QUILLMERE_QUILLMERE_GUI_H_
