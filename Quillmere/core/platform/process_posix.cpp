#include "Quillmere/core/platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "Quillmere/core/job_error.h"
#include "base/system_error.h"

extern char** environ;

namespace quillmere {

namespace {

// Spawn attributes that give the new process the default signal state: every
// disposition back to its default (this program ignores SIGXFSZ for itself)
// and nothing blocked, whatever the calling thread blocks.
class DefaultSignals {
 public:
  explicit DefaultSignals(const std::filesystem::path& program) {
    int error = ::posix_spawnattr_init(&attributes_);
    if (error != 0) fail("cannot prepare the start of", program, base::posixError(error));
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    error = ::posix_spawnattr_setsigdefault(&attributes_, &all);
    if (error == 0) error = ::posix_spawnattr_setsigmask(&attributes_, &none);
    if (error == 0) {
      error = ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    if (error != 0) {
      ::posix_spawnattr_destroy(&attributes_);
      fail("cannot prepare the start of", program, base::posixError(error));
    }
  }
  ~DefaultSignals() { ::posix_spawnattr_destroy(&attributes_); }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

void setUpProcessSignals() { ::signal(SIGXFSZ, SIG_IGN); }

void runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const DefaultSignals attributes(program);
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the program is a path and nothing else.
  int error = ::posix_spawn(&child, program.c_str(), /*file_actions=*/nullptr, attributes.get(), argv.data(),
                            environ);
  if (error != 0) fail("cannot start", program, base::posixError(error));

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail("cannot wait for", program, base::posixError(errno));
  }
}

}  // namespace quillmere
