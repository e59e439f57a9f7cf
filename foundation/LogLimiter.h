// Keeps one source's repeated warnings from growing the log without bound:
// in each period the first few lines pass and the rest are only counted;
// the count is handed back once the period is over, for one line that
// tells how many were held back. Times are seconds of any steady clock.
// A plain value: one thread at a time.
#pragma once

namespace qw {

class LogLimiter {
 public:
  static constexpr int kBurst = 5;
  static constexpr double kPeriod = 10;

  // Whether a line may be written at now. heldBack becomes the number of
  // lines held back in the period that just ended (to be reported), or 0.
  bool Allow(double now, int& heldBack) {
    heldBack = 0;
    if (!started_ || now - start_ >= kPeriod) {
      heldBack = held_;
      started_ = true;
      start_ = now;
      written_ = held_ = 0;
    }
    if (written_ < kBurst) {
      ++written_;
      return true;
    }
    ++held_;
    return false;
  }

 private:
  bool started_ = false;
  double start_ = 0;
  int written_ = 0;
  int held_ = 0;
};

}  // namespace qw
