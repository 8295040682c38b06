#include "process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "base/system_error.h"
#include "job_error.h"

extern char** environ;

namespace quillmere {

void runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the program is a path and nothing else.
  int error = ::posix_spawn(&child, program.c_str(), /*file_actions=*/nullptr, /*attrp=*/nullptr, argv.data(),
                            environ);
  if (error != 0) fail("cannot start", program, base::posixError(error));

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) fail("cannot wait for", program, base::posixError(errno));
  }
}

}  // namespace quillmere
