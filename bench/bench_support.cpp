#include "bench_support.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

Measure measureInChild(const std::function<void()>& operation) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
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
  if (read(pipeFds[0], &measure.seconds, sizeof measure.seconds) != sizeof measure.seconds) {
    measure.seconds = -1;
  }
  close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("benchmarked operation failed");
  }
  measure.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  return measure;
}

void plainCopy(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::vector<char> buffer(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  if (!in || !out) throw std::runtime_error("plain copy failed");
}

fs::path benchFolder(const std::string& name) {
  const char* base = std::getenv("BENCH_DIR");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / ("quillmere-bench-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void printRow(const std::string& label, double fileMegabytes, const Measure& measure,
              const Measure& copy) {
  std::printf("%-34s %8.1f MB  %7.3f s  x%5.2f of copy  peak %7.1f MB  (%4.2f x file)\n",
              label.c_str(), fileMegabytes, measure.seconds, measure.seconds / copy.seconds,
              measure.peakBytes / 1e6, measure.peakBytes / 1e6 / fileMegabytes);
}

}  // namespace bench
