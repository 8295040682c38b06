/*
 * Implements the small test helpers: uniquely named temporary folders removed recursively on
 * destruction, whole-file reads and writes that throw on failure, permission changes, and, on
 * POSIX, running a callable in a forked child after a preparing step. removeAll first adds owner
 * permissions throughout the tree so read-only entries can be deleted. Every child runner goes
 * through one fork-and-wait routine that turns the callable's result into the child's exit status.
 */
#include "test_support/test_support.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

namespace {
// Shared by all TempDir instances, so two folders made in the same clock tick still get different
// names.
std::atomic<unsigned> counter{0};

void makeWritable(const fs::path& root) {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  // Only a real folder is walked; a link at the root is left to remove_all, which deletes the link
  // itself, not its target.
  if (!fs::is_directory(fs::symlink_status(root, ec))) return;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Links are skipped because permissions follows them and would change the target outside the
    // tree.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
}
}  // namespace

TempDir::TempDir() {
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() / ("qm-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code ec;
    // create_directory returns false when the name already exists, so a clash moves on to the next
    // counter value; after 100 misses the constructor throws.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() { removeAll(path_); }

fs::path TempDir::slashed() const { return fs::path(path_.native() + fs::path::value_type('/')); }

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void removeAll(const fs::path& path) noexcept {
  try {
    makeWritable(path);
    std::error_code ec;
    fs::remove_all(path, ec);
  } catch (...) {
  }
}

void makeReadOnly(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

void openToEveryone(const fs::path& dir) { fs::permissions(dir, fs::perms::all, fs::perm_options::replace); }

#ifndef _WIN32
namespace {
int runPreparedChild(const std::function<void()>& prepare, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int result = 99;
    try {
      prepare();
      result = body();
    } catch (...) {
      result = 98;
    }
    // _exit skips destructors and atexit handlers copied from the parent; only the low 8 bits of
    // the result reach waitpid, so 256 comes back as 0.
    _exit(result);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

int runInChild(const std::function<int()>& body) {
  return runPreparedChild([] {}, body);
}

int runUnprivileged(const std::function<int()>& body) {
  return runPreparedChild(
      [] {
        if (geteuid() == 0) {
          // nobody/nogroup on Debian.
          if (setgid(65534) != 0 || setuid(65534) != 0) _exit(97);
        }
      },
      body);
}

int runWithFileSizeLimit(unsigned long long maxBytes, const std::function<int()>& body) {
  return runPreparedChild(
      [maxBytes] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = maxBytes;
        limit.rlim_max = maxBytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(96);
      },
      body);
}
#else
// Without fork these report -1, the same value as a child that could not be started.
int runInChild(const std::function<int()>&) { return -1; }
int runUnprivileged(const std::function<int()>&) { return -1; }
int runWithFileSizeLimit(unsigned long long, const std::function<int()>&) { return -1; }
#endif

}  // namespace testing_support
