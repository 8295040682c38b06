// The Maya ASCII fix-up of one scene, and a text rewrite of it that leaves
// every line as it is, beside a streaming copy of the same file and that copy
// made durable: the fix-up writes its file once and flushes it, as the
// durable copy does. Times are medians of five runs.
// Usage: maya_fixup_bench [megabytes ...]   (default: 300 1000)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quillmere/core/maya_fixup.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "Quillmere/core/text_file.h"
#include "bench/bench_support.h"

namespace quillmere {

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

// The work file, a copy of the scene, already on the disk: no operation
// waits for the write-back of the one before.
void freshCopy(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  ::sync();
}

// The text rewrite alone: read, decode, encode and write back every line.
void plainRewrite(const fs::path& file) {
  const HeldFolder folder = HeldFolder::open(file.parent_path() / "");
  TextRewrite rewrite(folder, file.filename());
  rewrite.readLines([&](std::string_view lines) { rewrite.write(lines); });
  rewrite.commit();
}

// The machine is shared: every operation runs this many times, each in turn
// with the others, and its median counts.
constexpr int kRuns = 5;

void run(double megabytes) {
  fs::path dir = bench::benchFolder("maya-fixup");
  fs::path scene = dir / "scene.ma";
  fs::path work = dir / "exported.ma";
  writeScene(scene, static_cast<size_t>(megabytes * 1e6));
  double fileMegabytes = static_cast<double>(fs::file_size(scene)) / 1e6;

  // Each operation starts from the same file, with the page cache warm.
  std::vector<bench::Measure> copies, durableCopies, rewrites, fixups;
  for (int i = 0; i < kRuns; ++i) {
    ::sync();
    bench::Yardsticks yardsticks = bench::measureYardsticks(scene);
    copies.push_back(yardsticks.copy);
    durableCopies.push_back(yardsticks.durableCopy);
    freshCopy(scene, work);
    rewrites.push_back(bench::measureInChild([&] { plainRewrite(work); }));
    freshCopy(scene, work);
    fixups.push_back(bench::measureInChild(
        [&] { fixMayaFile(HeldFolder::open(work.parent_path() / ""), work.filename()); }));
  }
  bench::Yardsticks yardsticks{bench::typical(copies), bench::typical(durableCopies)};

  bench::printHeading();
  bench::printYardsticks(fileMegabytes, yardsticks);
  bench::printRow("text rewrite, lines unchanged", fileMegabytes, bench::typical(rewrites), yardsticks);
  bench::printRow("Maya fix-up", fileMegabytes, bench::typical(fixups), yardsticks);
  fs::remove_all(dir);
}

}  // namespace

}  // namespace quillmere

int main(int argc, char** argv) {
  using namespace quillmere;
  const std::vector<double> sizes = bench::fileSizes(argc, argv, "maya_fixup_bench");
  for (double megabytes : sizes) run(megabytes);
  return 0;
}
