// Hands work from other threads (file watchers, HTTP answers, the web
// server) to the main thread. Post() may be called from any thread; the
// frame loop calls Drain() once a frame on the main thread.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace qw::engine {

class MainThreadQueue {
 public:
  static MainThreadQueue& Instance();

  void Post(std::function<void()> work);
  // Runs everything posted before the call; work posted while draining runs
  // in the next drain. Returns the number of items run.
  size_t Drain();
  size_t Pending() const;
  // Drops what is pending without running it (tests: the work of one test
  // must not run in the next, whose objects it never knew).
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace qw::engine
