// Watches one folder with inotify and calls back, on the watcher's own
// thread, each time a file of one exact name in it has been rewritten: a
// writer closed it after writing, or a finished file was renamed onto that
// name (how atomic writers and many editors save). Creation without writing,
// deletion and renaming away are not reported.
// Made and destroyed on any one thread; the callback must not touch game
// state (hand results to the main thread through MainThreadQueue).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace qw::engine {

class FileChangeWatcher {
 public:
  // Starts watching at once; watching() is false when the folder cannot be
  // watched (the reason is logged).
  FileChangeWatcher(const std::filesystem::path& file, std::function<void()> onChange);
  ~FileChangeWatcher();
  FileChangeWatcher(const FileChangeWatcher&) = delete;
  FileChangeWatcher& operator=(const FileChangeWatcher&) = delete;

  bool watching() const { return thread_.joinable(); }

 private:
  void Run();

  std::string folder_;
  std::string name_;
  std::function<void()> onChange_;
  int inotifyFd_ = -1;
  int stopFd_ = -1;
  std::thread thread_;
};

}  // namespace qw::engine
