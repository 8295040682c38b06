// A console stand-in for the job runner without its window: consumes the
// command file beside it as the program does, looks the job up in the job
// table and runs it on the fixed folders. Exit code 0 after the job and at
// once when there is no command file, 1 when the command file cannot be
// consumed or names no job, 2 when the job failed. Lets the job core be run
// end to end where Qt is not at hand.
#include <optional>
#include <string>

#include "Quillmere/core/command_file.h"
#include "Quillmere/core/exit_codes.h"
#include "Quillmere/core/job_context.h"
#include "Quillmere/core/platform/process.h"

int main() {
  using namespace quillmere;
  setUpProcessSignals();
  Job job = nullptr;
  try {
    const std::optional<std::string> commandText = consumeCommandFile(programFolder());
    if (!commandText) return kExitDone;
    job = findJob(*commandText);
  } catch (...) {
    return kExitStartFailed;
  }
  if (job == nullptr) return kExitStartFailed;
  try {
    job();
  } catch (...) {
    return kExitJobFailed;
  }
  return kExitDone;
}
