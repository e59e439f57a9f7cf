// The server's process operations for tests: sleeping is recorded, and
// ending the process throws Quit instead (a routine that ends it swallows
// the throw, so the code is also kept).
#pragma once

#include <optional>
#include <vector>

#include "server/SvManager.h"

namespace qw::test {

struct Quit {
  int code;
};

struct FakeProcess : ServerProcess {
  std::vector<int> sleeps;
  std::optional<int> exitCode;
  void Sleep(int ms) override { sleeps.push_back(ms); }
  [[noreturn]] void Exit(int code) override {
    exitCode = code;
    throw Quit{code};
  }
};

}  // namespace qw::test
