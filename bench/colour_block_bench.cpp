// KeepColors on a large OBJ file, then RemoveColors on the result, each beside
// a streaming copy of the same file and that copy made durable.
// Usage: colour_block_bench [megabytes...] (default 300 1000); BENCH_ROUNDS
// runs of each (default 5), medians shown.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Harrowdene/Harrowdene.h"
#include "bench/bench_support.h"

namespace harrowdene {

namespace fs = std::filesystem;

namespace {

// Vertex lines of 30 bytes, so 300 MB holds about 10 million of them, and a
// last face line without a line end for the trim to cut.
void WriteObj(const fs::path& file, double megabytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "o bench\n";
  const long long lines = static_cast<long long>(megabytes * 1e6 / 30);
  std::string chunk;
  char line[64];
  for (long long i = 0; i < lines; ++i) {
    const double x = static_cast<double>(i % 1000) / 7.0;
    std::snprintf(line, sizeof line, "v %8.4f %9.4f %8.4f\n", x, -x, x / 3.0);
    chunk += line;
    if (chunk.size() > (1u << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk << "f 1 2 3";
  if (!out) throw std::runtime_error("cannot write the benchmark file");
}

void Expect(float status, const char* what) {
  if (status != 0.0f) throw std::runtime_error(std::string(what) + " failed");
}

void Verdict(const char* what, double value, const char* unit, double target) {
  std::printf("  %-40s %8.2f %-8s target <= %-6g %s\n", what, value, unit, target,
              value <= target ? "met" : "NOT MET");
}

// Writes the file's new bytes to the disk, so that writing them back later
// does not slow whichever copy happens to run then.
void Settle(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("cannot flush " + file.string());
  close(fd);
}

// Each round times, in turn, both copies of the file, KeepColors, both copies
// of the extended file, and RemoveColors, which gives back the trimmed file
// for the next round; the rows show medians.
void Run(const fs::path& dir, double megabytes, int rounds) {
  const fs::path obj = dir / "model.obj";
  WriteObj(obj, megabytes);
  Settle(obj);
  const std::string objText = obj.string();
  const double sourceMb = static_cast<double>(fs::file_size(obj)) / 1e6;

  std::vector<bench::Measure> copies, durableCopies, keeps, keptCopies, keptDurableCopies, removes;
  double keptMb = 0;
  for (int round = 0; round < rounds; ++round) {
    const bench::Yardsticks before = bench::measureYardsticks(obj);
    copies.push_back(before.copy);
    durableCopies.push_back(before.durableCopy);
    keeps.push_back(bench::measureInChild([&] { Expect(KeepColors(objText.c_str()), "KeepColors"); }));
    keptMb = static_cast<double>(fs::file_size(obj)) / 1e6;
    Settle(obj);
    const bench::Yardsticks after = bench::measureYardsticks(obj);
    keptCopies.push_back(after.copy);
    keptDurableCopies.push_back(after.durableCopy);
    removes.push_back(bench::measureInChild([&] { Expect(RemoveColors(objText.c_str()), "RemoveColors"); }));
  }
  const bench::Yardsticks before{bench::typical(copies), bench::typical(durableCopies)};
  const bench::Yardsticks after{bench::typical(keptCopies), bench::typical(keptDurableCopies)};
  const bench::Measure keep = bench::typical(keeps);
  const bench::Measure remove = bench::typical(removes);

  bench::printYardsticks(sourceMb, before);
  bench::printRow("KeepColors", sourceMb, keep, before);
  bench::printYardsticks(keptMb, after);
  bench::printRow("RemoveColors", keptMb, remove, after);
  Verdict("KeepColors time", keep.seconds / before.copy.seconds, "x copy", 1.5);
  Verdict("RemoveColors time", remove.seconds / after.copy.seconds, "x copy", 0.5);
  Verdict("KeepColors peak", keep.peakBytes / 1e6, "MB", 64);
  Verdict("RemoveColors peak", remove.peakBytes / 1e6, "MB", 64);
  fs::remove(obj);
}

}  // namespace

}  // namespace harrowdene

int main(int argc, char** argv) {
  using namespace harrowdene;
  const std::vector<double> sizes = bench::fileSizes(argc, argv, "colour_block_bench");
  const char* roundsText = std::getenv("BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 5;
  const fs::path dir = bench::benchFolder("colour-block");
  bench::printHeading();
  for (double megabytes : sizes) Run(dir, megabytes, rounds);
  fs::remove_all(dir);
  return 0;
}
