// KeepColors on a large OBJ file, then RemoveColors on the result, each beside
// a plain copy of the same file. Usage: colour_block_bench [megabytes=500]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Harrowdene.h"
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

// Vertex lines of 48 bytes, so 500 MB holds about 10 million of them, and a
// last face line without a line end for the trim to cut.
void WriteObj(const fs::path& file, double megabytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "o bench\n";
  const long long lines = static_cast<long long>(megabytes * 1e6 / 48);
  std::string chunk;
  char line[64];
  for (long long i = 0; i < lines; ++i) {
    const double x = static_cast<double>(i % 100000) / 7.0;
    std::snprintf(line, sizeof line, "v %12.6f %12.6f %12.6f %6.3f\n", x, -x, x / 3.0, 0.5);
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

const char* Verdict(bool met) { return met ? "met" : "NOT MET"; }

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 500.0;
  const fs::path dir = bench::benchFolder("colour-block");
  const fs::path obj = dir / "model.obj";
  WriteObj(obj, megabytes);
  const std::string objText = obj.string();
  const double sourceMb = static_cast<double>(fs::file_size(obj)) / 1e6;

  const bench::Yardsticks before = bench::measureYardsticks(obj);
  const bench::Measure keep = bench::measureInChild([&] { Expect(KeepColors(objText.c_str()), "KeepColors"); });
  const double keptMb = static_cast<double>(fs::file_size(obj)) / 1e6;
  const bench::Yardsticks after = bench::measureYardsticks(obj);
  const bench::Measure remove =
      bench::measureInChild([&] { Expect(RemoveColors(objText.c_str()), "RemoveColors"); });

  bench::printHeading();
  bench::printYardsticks(sourceMb, before);
  bench::printRow("KeepColors", sourceMb, keep, before);
  bench::printYardsticks(keptMb, after);
  bench::printRow("RemoveColors", keptMb, remove, after);

  const double keepRatio = keep.seconds / before.copy.seconds;
  const double removeRatio = remove.seconds / after.copy.seconds;
  const double keepPeak = keep.peakBytes / 1e6 / sourceMb;
  std::printf("KeepColors   time x%.2f of copy (target <= 2): %s\n", keepRatio, Verdict(keepRatio <= 2.0));
  std::printf("RemoveColors time x%.2f of copy (target <= 1): %s\n", removeRatio, Verdict(removeRatio <= 1.0));
  std::printf("KeepColors   peak x%.2f of file (target <= 2.5): %s\n", keepPeak, Verdict(keepPeak <= 2.5));

  fs::remove_all(dir);
  return 0;
}
