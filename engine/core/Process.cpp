#include "engine/core/Process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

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
  return true;
}

}  // namespace qw::engine
