#ifndef QUILLMERE_CORE_EXIT_CODES_H_
#define QUILLMERE_CORE_EXIT_CODES_H_

namespace quillmere {

// The exit codes of the job runner, and of the job driver that stands in for
// it: what callers of the program may rely on.
constexpr int kExitDone = 0;         // the job ran, or there was no command file
constexpr int kExitStartFailed = 1;  // a start-up step failed; no job ran
constexpr int kExitJobFailed = 2;    // the job raised an error

}  // namespace quillmere

#endif  // QUILLMERE_CORE_EXIT_CODES_H_
