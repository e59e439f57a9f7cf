// Work too slow for a frame (password digests, for one), run on a few
// worker threads in the order given. The work hands its result back to the
// main thread itself, through MainThreadQueue. Any thread may call Run; the
// workers live until the process ends.
#pragma once

#include <functional>

namespace qw::engine {

class BackgroundWork {
 public:
  static void Run(std::function<void()> work);
  // Blocks until everything run so far has finished (tests).
  static void Wait();
};

}  // namespace qw::engine
