// Timing and memory helpers shared by the benchmarks. Each benchmark compares
// its operation with a plain copy of the same file made in the same run, so
// the printed ratios do not depend on how fast this machine's disk is.
#ifndef QUILLMERE_BENCH_BENCH_SUPPORT_H_
#define QUILLMERE_BENCH_BENCH_SUPPORT_H_

#include <filesystem>
#include <functional>
#include <string>

namespace bench {

struct Measure {
  double seconds = 0;       // wall-clock time of the operation
  long long peakBytes = 0;  // peak resident memory of the process that ran it
};

// Runs `operation` in a forked child and measures it there, so every
// operation's peak memory is its own.
Measure measureInChild(const std::function<void()>& operation);

// Reads `from` whole into memory and writes it whole to `to`.
void plainCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// A fresh folder for the benchmark's files, below $BENCH_DIR or the temp folder.
std::filesystem::path benchFolder(const std::string& name);

void printRow(const std::string& label, double fileMegabytes, const Measure& measure,
              const Measure& copy);

}  // namespace bench

#endif  // QUILLMERE_BENCH_BENCH_SUPPORT_H_
