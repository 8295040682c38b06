// The job runner: consumes the command file beside the executable, shows the
// progress window, runs the named job on the worker thread and exits once the
// window has closed and the worker has ended.
#include <QFile>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

#include "Quillmere/core/command_file.h"
#include "Quillmere/core/exit_codes.h"
#include "Quillmere/core/job_context.h"
#include "Quillmere/core/platform/process.h"
#include "Quillmere/quillmere_gui.h"
#include "Quillmere/reusable_thread.h"
#include "Quillmere/single_application.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

QString toQString(const fs::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(path.native().c_str());
#endif
}

// The window deletes itself once closed; on the ways out before that it
// must still go before the application object does.
class WindowGuard {
 public:
  explicit WindowGuard(Quillmere_GUI* window) : _window(window) {}
  ~WindowGuard() { delete _window.data(); }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  Quillmere_GUI* get() const { return _window.data(); }

 private:
  QPointer<Quillmere_GUI> _window;
};

int runQuillmere(int& argc, char** argv) {
  const fs::path& programDir = programFolder();
  const std::optional<std::string> commandText = consumeCommandFile(programDir);
  if (!commandText) return kExitDone;

  SingleApplication app(argc, argv, QStringLiteral("Quillmere"));
  WindowGuard window(new Quillmere_GUI(toQString(programDir)));
  app.processEvents();

  const Job job = findJob(*commandText);
  if (job == nullptr) return kExitStartFailed;

  ReusableThread exportThread(window.get(), job);
  exportThread.start();
  // The worker cannot end before finish() below, so a thread that is not
  // running now never started.
  if (!exportThread.isRunning()) return kExitStartFailed;
  exportThread.finish();

  const int result = app.exec();
  exportThread.wait();
  return exportThread.jobFailed() ? kExitJobFailed : result;
}

}  // namespace

}  // namespace quillmere

int main(int argc, char** argv) {
  using namespace quillmere;
  setUpProcessSignals();
  try {
    return runQuillmere(argc, argv);
  } catch (...) {
    return kExitStartFailed;
  }
}
