// The server's process: waiting blocks the main thread, and ending flushes
// the log and ends the process at once with the exit code (no destructors
// run: the shutdown path has already closed what must be closed).
// Main thread only.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/log/Log.h"
#include "server/ServerServices.h"

namespace qw {

class OsServerProcess : public ServerProcess {
 public:
  void Sleep(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  [[noreturn]] void Exit(int exitCode) override {
    engine::Log::Flush();
    std::_Exit(exitCode);
  }
};

}  // namespace qw
