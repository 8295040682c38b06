// The file work of the two OBJ jobs (both passes over the file, group
// renaming, material lines, the new file made durable) on large exported OBJ
// files with few and with many group lines, beside a streaming copy of the
// same file and that copy made durable. The host launch is left out. The
// line-wise OBJ work alone, fed the text read in 1 MB pieces as whole lines,
// is timed too, and so is a file holding one 10 MB line of "g " among 30
// group lines.
// Usage: obj_bench [megabytes...]   (default 300 1000)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Quillmere/core/obj_text.h"
#include "Quillmere/core/platform/folder_ops.h"
#include "bench/bench_support.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

void writeOrDie(std::ofstream& out, std::string& chunk, const fs::path& file) {
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  chunk.clear();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    std::exit(1);
  }
}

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
      std::string lines =
          "v 0.123456 -1.234567 2.345678\r\nv 1.123456 0.234567 -0.345678\r\n"
          "v -0.523456 1.034567 0.745678\r\nvn 0.000000 1.000000 0.000000\r\n"
          "f " +
          std::to_string(vertex) + "//1 " + std::to_string(vertex + 1) + "//1 " + std::to_string(vertex + 2) +
          "//1\r\n";
      vertex += 3;
      groupBytes += static_cast<long long>(lines.size());
      chunk += lines;
      if (chunk.size() > (1 << 20)) writeOrDie(out, chunk, file);
    }
  }
  writeOrDie(out, chunk, file);
}

// 30 group lines around one line of `bytes` bytes of "g " repeated: every
// end of that line starts like a group line.
void writeLongGroupLineFile(const fs::path& file, long long bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string chunk = "# Fenwold OBJ export #Cube\r\n";
  for (int g = 1; g <= 15; ++g) chunk += "g part_" + std::to_string(g) + "\r\nv 0 0 0\r\n";
  for (long long written = 0; written < bytes; written += 2) {
    chunk += "g ";
    if (chunk.size() > (1 << 20)) writeOrDie(out, chunk, file);
  }
  chunk += "\r\n";
  for (int g = 16; g <= 30; ++g) chunk += "g part_" + std::to_string(g) + "\r\nf 1 1 1\r\n";
  writeOrDie(out, chunk, file);
}

// The text as the rewrite hands it over, read in pieces of 1 MB and handed
// on as whole lines: both passes of the line work, the new text counted
// instead of written.
void lineWorkInPieces(const fs::path& file, ObjTextWork work) {
  std::vector<char> buffer(std::size_t{1} << 20);
  std::string pending;  // a line that spans reads
  auto pass = [&](const std::function<void(std::string_view)>& each) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open");
    pending.clear();
    for (;;) {
      const ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n < 0) throw std::runtime_error("cannot read");
      if (n == 0) break;
      const std::string_view got(buffer.data(), static_cast<std::size_t>(n));
      const std::size_t last = got.rfind('\n');
      if (last == std::string_view::npos) {
        pending.append(got);
        continue;
      }
      std::size_t from = 0;
      if (!pending.empty()) {
        from = got.find('\n') + 1;
        pending.append(got.substr(0, from));
        each(pending);
      }
      if (last + 1 > from) each(got.substr(from, last + 1 - from));
      pending.assign(got.substr(last + 1));
    }
    if (!pending.empty()) each(pending);
    close(fd);
  };
  pass([&](std::string_view lines) { work.collect(lines); });
  work.endCollect();
  std::size_t written = 0;
  const ObjTextWork::Sink count = [&](std::string_view text) { written += text.size(); };
  pass([&](std::string_view lines) { work.rewrite(lines, count); });
  if (written == 0) throw std::runtime_error("nothing written");
}

// The same file with LF line ends, as the line work sees the text.
void withLfLineEnds(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(std::size_t{1} << 20);
  std::string chunk;
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      if (buffer[static_cast<std::size_t>(i)] != '\r') chunk += buffer[static_cast<std::size_t>(i)];
    }
    writeOrDie(out, chunk, to);
  }
}

struct PerMb {
  double lineWork;
  double single;
  double multi;
};

PerMb benchFile(const fs::path& dir, const fs::path& source, const std::string& suffix) {
  const double fileMb = static_cast<double>(fs::file_size(source)) / 1e6;
  const fs::path lf = dir / "lf.obj";
  const fs::path work = dir / "exported.obj";
  const fs::path multiWork = dir / "Cube.obj";
  withLfLineEnds(source, lf);
  fs::copy_file(source, work, fs::copy_options::overwrite_existing);
  fs::copy_file(source, multiWork, fs::copy_options::overwrite_existing);

  const bench::Yardsticks yardsticks = bench::measureYardsticks(source);
  const bench::Measure lineWork =
      bench::measureInChild([&] { lineWorkInPieces(lf, ObjTextWork::forObjMultiExport("Cube")); });
  const bench::Measure single = bench::measureInChild(
      [&] { rewriteObjExportFile(HeldFolder::open(work.parent_path() / ""), work.filename()); });
  const bench::Measure multi = bench::measureInChild([&] {
    rewriteObjMultiExportFile(HeldFolder::open(multiWork.parent_path() / ""), multiWork.filename(), "Cube");
  });

  bench::printYardsticks(fileMb, yardsticks);
  bench::printRow("OBJ line work, 1 MB pieces" + suffix, fileMb, lineWork, yardsticks);
  bench::printRow("VQ_ObjExport file work" + suffix, fileMb, single, yardsticks);
  bench::printRow("VQ_ObjMultiExport per file" + suffix, fileMb, multi, yardsticks);
  for (const fs::path& file : {lf, work, multiWork}) fs::remove(file);
  return PerMb{lineWork.seconds / fileMb, single.seconds / fileMb, multi.seconds / fileMb};
}

}  // namespace

}  // namespace quillmere

int main(int argc, char** argv) {
  using namespace quillmere;
  const std::vector<double> sizes = bench::fileSizes(argc, argv, "obj_bench");
  const fs::path dir = bench::benchFolder("obj");
  const fs::path source = dir / "source.obj";
  bench::printHeading();
  for (double megabytes : sizes) {
    writeObjFile(source, static_cast<long long>(megabytes * 1e6), 10);
    const PerMb few = benchFile(dir, source, ", 10 groups");
    writeObjFile(source, static_cast<long long>(megabytes * 1e6), 100000);
    const PerMb many = benchFile(dir, source, ", 100000 groups");
    std::printf(
        "time per MB at %.0f MB, 100000 groups against 10: line work x%.2f, VQ_ObjExport x%.2f, "
        "VQ_ObjMultiExport x%.2f\n",
        megabytes, many.lineWork / few.lineWork, many.single / few.single, many.multi / few.multi);
  }
  writeObjFile(source, 30 * 1000 * 1000, 30);
  const PerMb ordinary = benchFile(dir, source, ", 30 groups");
  writeLongGroupLineFile(source, 10 * 1000 * 1000);
  const PerMb longLine = benchFile(dir, source, ", 10 MB line of g");
  std::printf(
      "time per MB, one 10 MB line of \"g \" against an ordinary 30 MB file: line work x%.2f, "
      "VQ_ObjExport x%.2f, VQ_ObjMultiExport x%.2f\n",
      longLine.lineWork / ordinary.lineWork, longLine.single / ordinary.single,
      longLine.multi / ordinary.multi);
  fs::remove_all(dir);
  return 0;
}
