// Timing and memory helpers shared by the benchmarks. Each benchmark compares
// its operation with a streaming copy of the same file made in the same run
// (a 1 MB-buffer loop, as fast as cp), and with that copy made durable, so
// the printed ratios do not depend on how fast this machine's disk is.
#ifndef QUILLMERE_BENCH_BENCH_SUPPORT_H_
#define QUILLMERE_BENCH_BENCH_SUPPORT_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Measure {
  double seconds = 0;       // wall-clock time of the operation
  long long peakBytes = 0;  // peak resident memory of the process that ran it
};

// The median time of several runs, and the highest peak among them: the
// machine is shared, so one run says little.
Measure typical(std::vector<Measure> runs);

// Runs `operation` in a forked child and measures it there, so every
// operation's peak memory is its own.
Measure measureInChild(const std::function<void()>& operation);

// Copies `from` to `to` through one 1 MB buffer; with `durable` the copy is
// flushed to the disk (fsync) before it returns.
void streamingCopy(const std::filesystem::path& from, const std::filesystem::path& to, bool durable);

// The two yardsticks for one file: the streaming copy, and the same copy
// made durable, each measured in a child of its own.
struct Yardsticks {
  Measure copy;
  Measure durableCopy;
};
Yardsticks measureYardsticks(const std::filesystem::path& file);

// The file sizes in MB named on the command line, or the default 300 and
// 1000; exits with a usage line when one is not a positive number.
std::vector<double> fileSizes(int argc, char** argv, const char* usage);

// A fresh folder for the benchmark's files, below $BENCH_DIR or the temp folder.
std::filesystem::path benchFolder(const std::string& name);

// The table's heading, then one row per operation: its time, its ratios to
// both yardsticks and its peak resident memory.
void printHeading();
void printYardsticks(double fileMegabytes, const Yardsticks& yardsticks);
void printRow(const std::string& label, double fileMegabytes, const Measure& measure,
              const Yardsticks& yardsticks);

}  // namespace bench

#endif  // QUILLMERE_BENCH_BENCH_SUPPORT_H_
