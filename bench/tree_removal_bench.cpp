// DeleteFolder on folder chains (a/a/a/..., one file at the bottom) beside
// rm -rf of an identical chain made in the same run: the yardstick here is
// the system's own tree removal, as there is no file to copy. DeleteFolder
// runs as a host thread may call it: on a 256 KB stack with 64 descriptors.
// Usage: tree_removal_bench [levels...] (default 1000 10000 100000);
// BENCH_ROUNDS runs of each (default 3), medians shown.
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Harrowdene/Harrowdene.h"
#include "bench/bench_support.h"

extern char** environ;

namespace harrowdene {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStackBytes = 256 * 1024;
constexpr rlim_t kDescriptors = 64;

// Made relative to the folder above, level by level: no path could name the
// bottom of a deep chain.
void MakeChain(const fs::path& root, long levels) {
  if (mkdir(root.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + root.string());
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (long level = 0; folder >= 0 && level < levels; ++level) {
    const int below =
        mkdirat(folder, "a", 0755) == 0 ? openat(folder, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    close(folder);
    folder = below;
  }
  const int file = folder < 0 ? -1 : openat(folder, "bottom.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) throw std::runtime_error("cannot make the chain below " + root.string());
  close(file);
  close(folder);
}

void* CallDeleteFolder(void* path) {
  static float status;
  status = DeleteFolder(static_cast<const char*>(path));
  return &status;
}

// DeleteFolder on a thread of its own with a small stack, in a process with
// few descriptors.
void DeleteOnSmallStack(const fs::path& root) {
  const struct rlimit limit = {kDescriptors, kDescriptors};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("cannot limit descriptors");
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, CallDeleteFolder, const_cast<char*>(root.c_str())) != 0) {
    throw std::runtime_error("cannot start a thread");
  }
  void* status = nullptr;
  pthread_join(thread, &status);
  if (*static_cast<float*>(status) != 0.0f) throw std::runtime_error("DeleteFolder failed");
}

// rm -rf of `root`, timed with its own peak memory.
bench::Measure RemoveWithRm(const fs::path& root) {
  const char* argv[] = {"rm", "-rf", "--", root.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    throw std::runtime_error("cannot start rm");
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("rm -rf failed");
  }
  bench::Measure measure;
  measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  return measure;
}

void Verdict(const char* what, double value, const char* unit, double target) {
  std::printf("  %-40s %8.2f %-8s target <= %-6g %s\n", what, value, unit, target,
              value <= target ? "met" : "NOT MET");
}

// Each round makes two identical chains, then removes one with rm -rf and
// the other with DeleteFolder, in turns so that neither always comes first.
void Run(const fs::path& dir, long levels, int rounds, long long baselineBytes) {
  std::vector<bench::Measure> rms, deletes;
  for (int round = 0; round < rounds; ++round) {
    const fs::path forRm = dir / "for-rm";
    const fs::path forDelete = dir / "for-delete";
    MakeChain(forRm, levels);
    MakeChain(forDelete, levels);
    // Both chains on the disk, so that writing them back slows neither removal.
    sync();
    const auto deleteFolder = [&] {
      deletes.push_back(bench::measureInChild([&] { DeleteOnSmallStack(forDelete); }));
    };
    if (round % 2 == 1) deleteFolder();
    rms.push_back(RemoveWithRm(forRm));
    if (round % 2 == 0) deleteFolder();
  }
  const bench::Measure rm = bench::typical(rms);
  const bench::Measure removal = bench::typical(deletes);
  const double overMb = (removal.peakBytes - baselineBytes) / 1e6;
  std::printf("%-40s %9ld %9.3f %8s %9.2f %9.1f\n", "rm -rf", levels, rm.seconds, "1.00",
              rm.seconds * 1e6 / levels, rm.peakBytes / 1e6);
  std::printf("%-40s %9ld %9.3f %8.2f %9.2f %9.1f\n", "DeleteFolder, 256 KB stack, 64 fds", levels,
              removal.seconds, removal.seconds / rm.seconds, removal.seconds * 1e6 / levels, overMb);
  Verdict("DeleteFolder time", removal.seconds / rm.seconds, "x rm -rf", 1.5);
  Verdict("DeleteFolder peak over the process", overMb, "MB", 64);
}

}  // namespace

}  // namespace harrowdene

int main(int argc, char** argv) {
  using namespace harrowdene;
  std::vector<long> depths;
  for (int i = 1; i < argc; ++i) depths.push_back(std::atol(argv[i]));
  if (depths.empty()) depths = {1000, 10000, 100000};
  for (long levels : depths) {
    if (levels <= 0) {
      std::fprintf(stderr, "usage: tree_removal_bench [levels...]\n");
      return 2;
    }
  }
  const char* roundsText = std::getenv("BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 3;
  const fs::path dir = bench::benchFolder("tree-removal");
  // What a child of this process holds before it does anything: the rows of
  // DeleteFolder show their peak over that.
  const long long baselineBytes = bench::measureInChild([] {}).peakBytes;
  std::printf("%-40s %9s %9s %8s %9s %9s\n", "operation", "levels", "seconds", "x rm -rf", "us/level",
              "peak MB");
  std::printf("(DeleteFolder's peak is over the %.1f MB its process held before the call)\n",
              baselineBytes / 1e6);
  for (long levels : depths) Run(dir, levels, rounds, baselineBytes);
  fs::remove(dir);
  return 0;
}
