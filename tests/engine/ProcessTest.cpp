// Starting another program: an ended child is reaped, never left a zombie.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Process.h"
#include "tests/support/WaitUntil.h"

namespace qw::engine {
namespace {

// Children of this process, running or ended and not collected.
int Children() {
  int n = 0;
  const std::string me = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == me) ++n;
  }
  return n;
}

TEST(Process, AStartedProgramThatEndsLeavesNoZombie) {
  ASSERT_EQ(Children(), 0);
  ASSERT_TRUE(StartProcess("/bin/true", {}, true));
  ASSERT_TRUE(StartProcess("/bin/sh", {"-c", "exit 3"}, true));
  // Once they have ended none is left, not even as a zombie.
  EXPECT_TRUE(test::WaitUntil([] { return Children() == 0; }, std::chrono::seconds(30)));
  EXPECT_FALSE(StartProcess("/no/such/program", {}, true));
}

}  // namespace
}  // namespace qw::engine
