/*
 * Work is queued on a process-wide pool, created on first use, whose detached threads take items
 * from the front of one queue. One mutex guards the queue and the count of unfinished items, which
 * Wait watches until it reaches zero.
 */
#include "engine/core/BackgroundWork.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qw::engine {

namespace {

class Workers {
 public:
  Workers() {
    // A quarter of the hardware threads, kept within 1 to 4: 12 give 3, while 2, or an unknown
    // count reported as 0, give 1.
    const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 4, 1, 4);
    for (int i = 0; i < n; ++i) std::thread([this] { Loop(); }).detach();
  }
  void Add(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      ++unfinished_;
    }
    wake_.notify_one();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return unfinished_ == 0; });
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      // Destroys the work's captures while the mutex is free, and before the item counts as
      // finished.
      work = nullptr;
      lock.lock();
      if (--unfinished_ == 0) idle_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  // Items queued or still running, so an empty queue alone does not release Wait.
  int unfinished_ = 0;
};

// Never destroyed: detached workers may still wait on it at exit. A forked
// child has none of its parent's threads, so it makes workers of its own.
std::atomic<Workers*> theWorkers{nullptr};
std::mutex making;

Workers& TheWorkers() {
  if (Workers* w = theWorkers.load()) return *w;
  std::lock_guard lock(making);
  if (!theWorkers.load()) {
    // Registered once, though a forked child comes through here again to make its own pool.
    static const bool forks =
        pthread_atfork(nullptr, nullptr, [] { theWorkers.store(nullptr); }) == 0;
    (void)forks;
    theWorkers.store(new Workers);
  }
  return *theWorkers.load();
}

}  // namespace

void BackgroundWork::Run(std::function<void()> work) { TheWorkers().Add(std::move(work)); }

void BackgroundWork::Wait() { TheWorkers().Wait(); }

}  // namespace qw::engine
