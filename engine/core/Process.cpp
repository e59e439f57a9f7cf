#include "engine/core/Process.h"

#include <errno.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace qw::engine {

bool StartProcess(const std::string& program, const std::vector<std::string>& args, bool) {
  if (access(program.c_str(), X_OK) != 0) return false;
  std::vector<std::string> owned{program};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  // A higher priority needs rights an ordinary user lacks; it is a wish.
  setpriority(PRIO_PROCESS, static_cast<id_t>(pid), -5);
  // Its end is collected, so an ended child leaves no zombie behind; only
  // this child's, never another part's.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace qw::engine
