// What the front end's tests share: the one QApplication a test program may
// have, and program folders holding a copy of the window form.
#ifndef QUILLMERE_GUI_TEST_SUPPORT_H_
#define QUILLMERE_GUI_TEST_SUPPORT_H_

#include <QApplication>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

#include "test_support/test_support.h"

namespace gui_test {

// Built on first use with the offscreen platform unless one is chosen; it
// lives until the process ends.
inline QApplication& application() {
  static int argc = 1;
  static char name[] = "quillmere_gui_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline std::filesystem::path sourceFile(const char* name) {
  return std::filesystem::path(QUILLMERE_SOURCE_DIR) / name;
}

inline QString toQString(const std::filesystem::path& path) {
  return QFile::decodeName(path.native().c_str());
}

// The program's own form, with `from` replaced by `to` where given.
inline std::string formText(const std::string& from = {}, const std::string& to = {}) {
  std::string text = testing_support::readBytes(sourceFile("Quillmere.ui"));
  if (!from.empty()) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("form has no " + from);
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace gui_test

#endif  // QUILLMERE_GUI_TEST_SUPPORT_H_
