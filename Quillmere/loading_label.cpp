// The dots animation of the progress window: "Processing" with zero to three
// dots, one step every 400 ms on the GUI thread while the window exists.
#include <QTimer>

#include "Quillmere/quillmere_gui.h"

namespace quillmere {

namespace {

constexpr int kLoadingIntervalMs = 400;
constexpr int kMaxDots = 3;

}  // namespace

void Quillmere_GUI::loadingLabel(QLabel* label, const QString& text) {
  _loadingLabel = label;
  _loadingText = text;
  label_dots.clear();
  if (_loadingTimer == nullptr) {
    _loadingTimer = new QTimer(this);
    _loadingTimer->setInterval(kLoadingIntervalMs);
    connect(_loadingTimer, &QTimer::timeout, this, &Quillmere_GUI::loadingStep);
  }
  _loadingTimer->start();
  loadingStep();
}

void Quillmere_GUI::loadingStep() {
  if (!_windowExists || _loadingLabel.isNull()) {
    stopLoading();
    return;
  }
  if (label_dots.size() >= kMaxDots) {
    label_dots.clear();
  } else {
    label_dots += QLatin1Char('.');
  }
  // A label's size hint never falls below its minimum size, so the last
  // fixed size must go first or the label could only ever grow.
  _loadingLabel->setMinimumSize(0, 0);
  _loadingLabel->setText(_loadingText + label_dots);
  _loadingLabel->setFixedSize(_loadingLabel->sizeHint());
}

void Quillmere_GUI::stopLoading() {
  if (_loadingTimer != nullptr) _loadingTimer->stop();
}

}  // namespace quillmere
