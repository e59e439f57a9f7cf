#include "engine/core/MainThreadQueue.h"

#include <exception>

#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"

namespace qw::engine {

MainThreadQueue& MainThreadQueue::Instance() {
  // Never destroyed: a detached worker (an HTTP answer) may still post while
  // the process exits, and must not find a destroyed queue.
  static MainThreadQueue* q = [] {
    auto* queue = new MainThreadQueue;
    ProcessPiece(
        "main-thread queue", [queue] { queue->Clear(); },
        [queue] { return queue->Pending() != 0; });
    return queue;
  }();
  return *q;
}

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work.swap(queue_);
  }
  for (auto& w : work) {
    try {
      w();
    } catch (const std::exception& e) {
      Log::Error("Main-thread work failed: {}", e.what());
    }
  }
  return work.size();
}

void MainThreadQueue::Clear() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(queue_);
  }
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace qw::engine
