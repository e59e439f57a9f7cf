// Waiting in tests: on a condition, with a deadline far above the normal
// time, so a busy machine only makes a test slower and never fails it. A
// failed wait says how long it waited. Rates and paces are not timed here:
// they are counted over a simulated clock, or in the benchmarks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qw::test {

using namespace std::chrono_literals;

// The deadline of a wait for something that normally takes a few seconds.
inline constexpr std::chrono::milliseconds kWait = 60s;
// For heavy work: a map filling with characters, a whole client joining.
inline constexpr std::chrono::milliseconds kLongWait = 240s;

// Runs step (when given) and looks at done, with a pause between rounds,
// until done holds or the limit has passed. Converts to bool; in an
// EXPECT_TRUE a failure prints how long it waited.
inline ::testing::AssertionResult WaitUntil(const std::function<bool()>& done,
                                            std::chrono::milliseconds limit = kWait,
                                            const std::function<void()>& step = {},
                                            std::chrono::microseconds pause = 1ms) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    if (step) step();
    if (done()) return ::testing::AssertionSuccess();
    if (Clock::now() - start >= limit) break;
    std::this_thread::sleep_for(pause);
  }
  const double waited = std::chrono::duration<double>(Clock::now() - start).count();
  return ::testing::AssertionFailure() << "not reached after waiting " << waited << " s";
}

}  // namespace qw::test
