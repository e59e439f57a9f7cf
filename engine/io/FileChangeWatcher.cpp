/*
 * Runs a thread that sleeps in poll on two descriptors: inotify for changes in the folder, and an
 * eventfd that the destructor writes to for stopping. The constructor sets up both and the watch
 * before it starts the thread, so a joinable thread means that the watch was set up. Run filters
 * the folder's events down to the one name and calls back for each match.
 */
#include "engine/io/FileChangeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "engine/log/Log.h"

namespace qw::engine {

FileChangeWatcher::FileChangeWatcher(const std::filesystem::path& file,
                                     std::function<void()> onChange)
    : name_(file.filename().string()), onChange_(std::move(onChange)) {
  std::filesystem::path folder = file.parent_path();
  folder_ = folder.empty() ? "." : folder.string();
  inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotifyFd_ < 0 || stopFd_ < 0) {
    Log::Error("Cannot watch {}: {}", file.string(), std::strerror(errno));
    return;
  }
  // The folder is watched, not the file: a rename onto the name brings a new inode, which a watch
  // on the old file would miss.
  if (inotify_add_watch(inotifyFd_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    Log::Error("Cannot watch {}: {}", file.string(), std::strerror(errno));
    return;
  }
  thread_ = std::thread([this] { Run(); });
}

FileChangeWatcher::~FileChangeWatcher() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    // Makes stopFd_ readable, which wakes poll. The join must come before the closes below, as Run
    // still uses both descriptors, and it waits for a callback in progress.
    [[maybe_unused]] ssize_t n = write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (inotifyFd_ >= 0) close(inotifyFd_);
  if (stopFd_ >= 0) close(stopFd_);
}

void FileChangeWatcher::Run() {
  alignas(inotify_event) char buffer[16 * 1024];
  pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Log::Error("Watching {}/{} stopped: {}", folder_, name_, std::strerror(errno));
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    // The descriptor does not block, so read returns -1 once the queue is drained.
    for (;;) {
      ssize_t len = read(inotifyFd_, buffer, sizeof buffer);
      if (len <= 0) break;
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= len;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // Moves on before the filters, so a skipped event is not met again. The length varies with
        // the name stored behind the event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || (e->mask & IN_ISDIR) || name_ != e->name) continue;
        // An exception leaving the thread would end the process.
        try {
          onChange_();
        } catch (const std::exception& ex) {
          Log::Error("File change handler for {} failed: {}", name_, ex.what());
        }
      }
    }
  }
}

}  // namespace qw::engine
