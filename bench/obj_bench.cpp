// The text work of the two OBJ jobs (read, group renaming, material lines,
// write) on a large exported OBJ file, with few and with many group lines,
// beside a plain copy of the same file. The host launch is left out.
// Usage: obj_bench [megabytes, default 300]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "obj_text.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

// An OBJ file as the host exports it, CR LF line ends, of about `bytes`
// bytes with `groups` group lines spread evenly over it.
void writeObjFile(const fs::path& file, long long bytes, int groups) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string chunk = "# Fenwold OBJ export #Cube 01\r\nmtllib exported.mtl\r\n";
  const long long perGroup = bytes / groups;
  long long vertex = 1;
  for (int g = 1; g <= groups; ++g) {
    chunk += "g part_" + std::to_string(g) + " shell\r\nusemtl defaultMat\r\n";
    long long groupBytes = 0;
    while (groupBytes < perGroup) {
      std::string lines = "v 0.123456 -1.234567 2.345678\r\nv 1.123456 0.234567 -0.345678\r\n"
                          "v -0.523456 1.034567 0.745678\r\nvn 0.000000 1.000000 0.000000\r\n"
                          "f " + std::to_string(vertex) + "//1 " + std::to_string(vertex + 1) + "//1 " +
                          std::to_string(vertex + 2) + "//1\r\n";
      vertex += 3;
      groupBytes += static_cast<long long>(lines.size());
      chunk += lines;
      if (chunk.size() > (1 << 20)) {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.clear();
      }
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    std::exit(1);
  }
}

struct Run {
  double singleSecondsPerMb;
  double multiSecondsPerMb;
};

Run benchGroups(const fs::path& dir, double megabytes, int groups) {
  const fs::path source = dir / "source.obj";
  writeObjFile(source, static_cast<long long>(megabytes * 1e6), groups);
  const double fileMb = static_cast<double>(fs::file_size(source)) / 1e6;
  const fs::path work = dir / "exported.obj";
  const fs::path multiWork = dir / "Cube.obj";
  fs::copy_file(source, work, fs::copy_options::overwrite_existing);
  fs::copy_file(source, multiWork, fs::copy_options::overwrite_existing);

  bench::Yardsticks yardsticks = bench::measureYardsticks(source);
  // The read and write alone, to tell their share from the OBJ text work's.
  bench::Measure rewrite = bench::measureInChild([&] {
    std::string fileContent = readText(source);
    writeText(dir / "rewrite.obj", fileContent);
  });
  bench::Measure single = bench::measureInChild([&] {
    std::string fileContent = objExportText(readText(work));
    writeText(work, fileContent);
  });
  bench::Measure multi = bench::measureInChild([&] {
    std::string fileContent = objMultiExportText(readText(multiWork), "Cube");
    writeText(multiWork, fileContent);
  });

  const std::string suffix = ", " + std::to_string(groups) + " groups";
  bench::printHeading();
  bench::printYardsticks(fileMb, yardsticks);
  bench::printRow("text file rewrite alone" + suffix, fileMb, rewrite, yardsticks);
  bench::printRow("VQ_ObjExport text work" + suffix, fileMb, single, yardsticks);
  bench::printRow("VQ_ObjMultiExport per file" + suffix, fileMb, multi, yardsticks);
  fs::remove(source);
  fs::remove(work);
  fs::remove(multiWork);
  fs::remove(dir / "rewrite.obj");
  return Run{single.seconds / fileMb, multi.seconds / fileMb};
}

}  // namespace

int main(int argc, char** argv) {
  const double megabytes = argc > 1 ? std::atof(argv[1]) : 300.0;
  if (megabytes <= 0) {
    std::fprintf(stderr, "usage: obj_bench [megabytes]\n");
    return 1;
  }
  const fs::path dir = bench::benchFolder("obj");
  Run few = benchGroups(dir, megabytes, 10);
  Run many = benchGroups(dir, megabytes, 100000);
  std::printf("time per MB, 100000 groups against 10: VQ_ObjExport x%.2f, VQ_ObjMultiExport x%.2f\n",
              many.singleSecondsPerMb / few.singleSecondsPerMb, many.multiSecondsPerMb / few.multiSecondsPerMb);
  fs::remove_all(dir);
  return 0;
}
