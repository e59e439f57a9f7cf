#include "foundation/FileWatcher.h"

#include <filesystem>

#include "engine/log/Log.h"

namespace qw {

namespace {
std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}
}  // namespace

FileWatcher::FileWatcher(const std::string& filePath, Callback onChange)
    : FileWatcher(filePath, Handover{[onChange] { return onChange; }}) {}

FileWatcher::FileWatcher(const std::string& filePath, Handover handover) {
  auto onWatcherThread = std::move(handover.onWatcherThread);
  const std::string name = FileName(filePath);
  engine::Log::Info("[FW] Initalizing FileWatcher for file: {}", name);
  auto alive = alive_;
  // Watching starts before the first read, so a change made meanwhile is
  // read again rather than lost.
  watcher = std::make_unique<engine::FileChangeWatcher>(filePath, [name, alive, onWatcherThread] {
    engine::Log::Info("[FW] File changed: {}", name);
    Callback work = onWatcherThread();
    if (!work) return;
    engine::MainThreadQueue::Instance().Post([alive, work] {
      if (alive->load()) work();
    });
  });
  try {
    onChange = onWatcherThread();
    if (onChange) onChange();
  } catch (...) {
    alive_->store(false);  // a failed start leaves nothing queued to run
    throw;
  }
}

FileWatcher::~FileWatcher() {
  alive_->store(false);
  watcher.reset();  // joins the watcher's thread
}

}  // namespace qw
