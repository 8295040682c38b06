/*
 * Times benchmark operations and compares them against plain file copies. Each operation runs in a
 * forked child, so the peak resident memory that wait4 reports is that operation's alone, while
 * the time is measured inside the child and sent back through a pipe. A plain and an fsynced copy
 * of the same file serve as yardsticks, and each printed row gives its time as a multiple of both.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

// Takes the median by time, index size / 2 after sorting: of 5 runs the third fastest, of 4 the
// third; `runs` must not be empty.
Measure typical(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
  Measure measure = runs[runs.size() / 2];
  // The peak is the highest over all runs, not that of the median run.
  for (const Measure& run : runs) measure.peakBytes = std::max(measure.peakBytes, run.peakBytes);
  return measure;
}

Measure measureInChild(const std::function<void()>& operation) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // In the child: _exit leaves without running exit handlers or flushing stdio buffers copied from
  // the parent.
  if (pid == 0) {
    close(pipeFds[0]);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
      operation();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "operation failed: %s\n", e.what());
      status = 1;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (write(pipeFds[1], &seconds, sizeof seconds) != sizeof seconds) status = 2;
    _exit(status);
  }
  close(pipeFds[1]);
  Measure measure;
  // The child writes nothing if it fails before timing; a failed child also exits nonzero, which
  // throws below.
  if (read(pipeFds[0], &measure.seconds, sizeof measure.seconds) != sizeof measure.seconds) {
    measure.seconds = -1;
  }
  close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("benchmarked operation failed");
  }
  // ru_maxrss is taken as kilobytes and turned into bytes.
  measure.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  return measure;
}

void streamingCopy(const fs::path& from, const fs::path& to, bool durable) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) throw std::runtime_error("copy: cannot open");
  std::vector<char> buffer(size_t{1} << 20);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0) throw std::runtime_error("copy: cannot read");
    if (n == 0) break;
    // write may take fewer bytes than asked, so the rest of the chunk is written until all n are
    // done.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0) throw std::runtime_error("copy: cannot write");
      done += w;
    }
  }
  // Only the durable copy waits for the data to reach storage before closing, which is what sets
  // the two yardsticks apart.
  if (durable && fsync(out) != 0) throw std::runtime_error("copy: cannot flush");
  close(in);
  if (close(out) != 0) throw std::runtime_error("copy: cannot write");
}

Yardsticks measureYardsticks(const fs::path& file) {
  const fs::path copy = file.native() + ".copy";
  Yardsticks yardsticks;
  yardsticks.copy = measureInChild([&] { streamingCopy(file, copy, false); });
  fs::remove(copy);
  yardsticks.durableCopy = measureInChild([&] { streamingCopy(file, copy, true); });
  fs::remove(copy);
  return yardsticks;
}

std::vector<double> fileSizes(int argc, char** argv, const char* usage) {
  std::vector<double> sizes;
  // atof gives 0 for a non-number, which the check below refuses; no arguments means 300 and 1000
  // megabytes.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {300, 1000};
  for (double megabytes : sizes) {
    // Written as !(x > 0) so that NaN is refused too.
    if (!(megabytes > 0)) {
      std::fprintf(stderr, "usage: %s [megabytes...]\n", usage);
      std::exit(2);
    }
  }
  return sizes;
}

fs::path benchFolder(const std::string& name) {
  const char* base = std::getenv("BENCH_DIR");
  // BENCH_DIR if set, else the system temp folder; the folder is emptied and made again on each
  // call.
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / ("quillmere-bench-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void printHeading() {
  std::printf("%-40s %9s %9s %8s %10s %9s\n", "operation", "file MB", "seconds", "x copy", "x durable",
              "peak MB");
}

void printRow(const std::string& label, double fileMegabytes, const Measure& measure,
              const Yardsticks& yardsticks) {
  // Ratios to the yardsticks: 2.0 seconds against a copy of 0.5 seconds prints 4.00.
  std::printf("%-40s %9.1f %9.3f %8.2f %10.2f %9.1f\n", label.c_str(), fileMegabytes, measure.seconds,
              measure.seconds / yardsticks.copy.seconds, measure.seconds / yardsticks.durableCopy.seconds,
              measure.peakBytes / 1e6);
}

void printYardsticks(double fileMegabytes, const Yardsticks& yardsticks) {
  printRow("copy, 1 MB buffer", fileMegabytes, yardsticks.copy, yardsticks);
  printRow("copy, 1 MB buffer, fsync", fileMegabytes, yardsticks.durableCopy, yardsticks);
}

}  // namespace bench
