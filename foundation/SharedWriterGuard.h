// Marks the span in which the shared message writer holds a message that
// is still being encoded or routed: every sender that writes into
// Buffers::writer opens a Scope first. Opening a second one inside the
// first is a programming fault (the inner message would overwrite the
// bytes still being delivered); debug builds stop on it at once. Main
// thread only.
#pragma once

#include <cassert>

namespace qw {

class SharedWriterGuard {
 public:
  class Scope {
   public:
    Scope() {
      assert(!busy_ && "a message was written into the shared writer while another was being sent");
      wasBusy_ = busy_;
      busy_ = true;
    }
    ~Scope() { busy_ = wasBusy_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    bool wasBusy_;
  };

  // Whether a send is being encoded or routed now.
  static bool Busy() { return busy_; }

 private:
  static inline bool busy_ = false;
};

}  // namespace qw
