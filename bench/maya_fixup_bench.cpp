// The Maya ASCII fix-up of one scene against a plain copy of the same file.
// Usage: maya_fixup_bench [megabytes ...]   (default: 30 300)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "maya_fixup.h"

namespace fs = std::filesystem;

namespace {

// Writes a scene of about `bytes` bytes as Maya writes them on Windows (CR LF),
// piece by piece so that the benchmark's own process stays small.
void writeScene(const fs::path& file, size_t bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string block;
  size_t written = 0;
  for (int node = 0; written < bytes; ++node) {
    block.clear();
    std::string n = std::to_string(node);
    block += "createNode mesh -n \"meshShape" + n + "\" -p \"mesh" + n + "\";\r\n";
    block += "\tsetAttr -k off \".v\";\r\n";
    block += "\tsetAttr -s 8 \".vt[0:7]\"  -0.5 -0.5 0.5 0.5 -0.5 0.5 -0.5 0.5 0.5 0.5 0.5 0.5 -0.5\r\n";
    block += "\t\t 0.5 -0.5 0.5 0.5 -0.5 -0.5 -0.5 -0.5 0.5 -0.5 -0.5;\r\n";
    for (int i = 0; i < 8; ++i) {
      std::string k = std::to_string(node % 1000 + i);
      block += "\tsetAttr \".vt[" + k + ":" + k + "]\" -type \"float3\" 1.#QNAN 0.125 -2.5;\r\n";
      block += "\tsetAttr \".uvst[0].uvsp[" + k + ":" + k + "]\" -type \"float2\" 0.25 0.75;\r\n";
    }
    block += "\tsetAttr \".ics\" -type \"componentList\" 2 \"f[5:5]\" \"f[7:9]\";\r\n";
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    written += block.size();
  }
  if (!out) throw std::runtime_error("cannot write the scene");
}

void copyFile(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void run(double megabytes) {
  fs::path dir = bench::benchFolder("maya-fixup");
  fs::path scene = dir / "scene.ma";
  fs::path work = dir / "exported.ma";
  writeScene(scene, static_cast<size_t>(megabytes * 1e6));
  double fileMegabytes = static_cast<double>(fs::file_size(scene)) / 1e6;

  // Each operation starts from the same file, with the page cache warm.
  bench::Yardsticks yardsticks = bench::measureYardsticks(scene);
  copyFile(scene, work);
  bench::Measure fixup = bench::measureInChild([&] { fixMayaFile(work); });

  bench::printHeading();
  bench::printYardsticks(fileMegabytes, yardsticks);
  bench::printRow("Maya fix-up", fileMegabytes, fixup, yardsticks);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atof(argv[i]));
  if (sizes.empty()) sizes = {30, 300};
  for (double megabytes : sizes) run(megabytes);
  return 0;
}
