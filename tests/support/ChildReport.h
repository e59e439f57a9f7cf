// Runs a piece of a test in a forked child and brings back what it wrote:
// for checks that may block (a timer in the child ends them) or that must
// run with other process rights than the test itself.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace qw::test {

struct ChildReport {
  int status = -1;  // as waitpid gives it; -1 when no child started
  std::string text;
};

// The child runs body and exits 0 after writing its text, or with a code of
// its own through _exit.
inline ChildReport RunInChild(const std::function<std::string()>& body) {
  ChildReport report;
  int out[2];
  if (pipe(out) != 0) return report;
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return report;
  }
  if (child == 0) {
    close(out[0]);
    const std::string text = body();
    if (write(out[1], text.data(), text.size()) < 0) _exit(3);
    _exit(0);
  }
  close(out[1]);
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.text.append(buffer, n);
  close(out[0]);
  waitpid(child, &report.status, 0);
  return report;
}

}  // namespace qw::test
