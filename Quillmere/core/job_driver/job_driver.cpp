// A console stand-in for the job runner without its window: looks the job
// named on the command line up in the job table and runs it on the fixed
// folders. Exit code 0 after the job, 1 when no job has that name, 2 when the
// job failed. Lets the job core be run end to end where Qt is not at hand.
#include <csignal>
#include <exception>
#include <string>

#include "job_table.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
  // As in the program: a file size limit fails the job instead of killing it.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (argc != 2) return 1;
  Job job = findJob(argv[1]);
  if (job == nullptr) return 1;
  try {
    job();
  } catch (...) {
    return 2;
  }
  return 0;
}
