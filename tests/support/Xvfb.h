// A private X server for one test process: Xvfb on a display it picks
// itself (-displayfd), so parallel test processes never collide, with
// DISPLAY pointed at it while it lives. Mesa draws in software there.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qw::test {

class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = 0, got = 0;
    // Xvfb writes the display number and a newline once it accepts clients.
    while (got < static_cast<ssize_t>(sizeof buf) - 1 &&
           (n = read(fds[0], buf + got, sizeof buf - 1 - static_cast<size_t>(got))) > 0) {
      got += n;
      if (buf[got - 1] == '\n') break;
    }
    close(fds[0]);
    if (got <= 1) return;
    char name[40];
    std::snprintf(name, sizeof name, ":%.*s", static_cast<int>(got - 1), buf);
    display_ = std::string(name);
    if (const char* old = getenv("DISPLAY")) oldDisplay_ = old;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The OpenGL libraries keep some memory for the process's life and are
    // unloaded with the window; held loaded, the leak checker can name them
    // (tests/support/LeakSuppressions.cpp) instead of an unknown module.
    for (const char* lib :
         {"libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
      dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (oldDisplay_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", oldDisplay_.c_str(), 1);
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_, oldDisplay_;
};

}  // namespace qw::test
