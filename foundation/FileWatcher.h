// Calls back when a watched file changes. The callback runs once at once,
// on the constructing thread, so the caller reads the file at start the same
// way it re-reads it later; after that every change notification is handed
// to the main thread through engine::MainThreadQueue, so no game state is
// touched off the main thread. Reading() parses the file on the watcher's
// thread and hands the parsed result over whole. Nothing runs for a watcher
// once it is destroyed.
// Made and destroyed on the main thread; servers watch their configuration
// files with it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileChangeWatcher.h"

namespace qw {

class FileWatcher {
 public:
  using Callback = std::function<void()>;

  FileWatcher(const std::string& filePath, Callback onChange);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // read() runs at once and then on the watcher's thread after each change;
  // apply() gets its result at once and then on the main thread.
  template <class T>
  static std::unique_ptr<FileWatcher> Reading(const std::string& filePath, std::function<T()> read,
                                              std::function<void(T)> apply) {
    auto change = [read, apply]() -> Callback {
      auto value = std::make_shared<T>(read());
      return [apply, value] { apply(std::move(*value)); };
    };
    return std::unique_ptr<FileWatcher>(new FileWatcher(filePath, Handover{std::move(change)}));
  }

  bool watching() const { return watcher && watcher->watching(); }

  std::unique_ptr<engine::FileChangeWatcher> watcher;
  Callback onChange;

 private:
  // onWatcherThread runs on the watcher's thread and returns the work for
  // the main thread.
  struct Handover {
    std::function<Callback()> onWatcherThread;
  };
  FileWatcher(const std::string& filePath, Handover handover);

  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace qw
