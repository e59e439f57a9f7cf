// The three clocks of the program and the frame-time values.
//  - engine time: unscaled seconds since start, stamped once a frame;
//  - game time: follows the time scale (limiters and game timers use it);
//  - wall clock: the calendar time, for texts and the database.
// Their sources are injectable so tests run on a simulated clock.
// Main thread only, except RealtimeNow() and WallNow(), which any thread may call.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace qw::engine {

// Monotonic seconds.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual double Now() const = 0;
};

class SteadyClock final : public ClockSource {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// A clock that moves only when told to.
class SimulatedClock final : public ClockSource {
 public:
  explicit SimulatedClock(double start = 0) : now_(start) {}
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  void Set(double seconds) { now_ = seconds; }

 private:
  double now_;
};

class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint Now() const { return std::chrono::system_clock::now(); }
};

class SimulatedWallClock final : public WallClock {
 public:
  explicit SimulatedWallClock(TimePoint t = {}) : now_(t) {}
  TimePoint Now() const override { return now_; }
  void Advance(std::chrono::milliseconds d) { now_ += d; }
  void Set(TimePoint t) { now_ = t; }

 private:
  TimePoint now_;
};

class Time {
 public:
  // The process-wide clocks used by the frame loop, routines and game code.
  static Time& Get();

  // Game time in seconds: the sum of scaled frame times.
  double time() const { return time_; }
  // Engine time in seconds at the start of this frame, unscaled.
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  double fixedTime() const { return fixedTime_; }
  float timeScale() const { return timeScale_; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0 ? step : fixedDeltaTime_; }
  void SetMaximumDeltaTime(float d) { maximumDeltaTime_ = d; }

  // Live readings of the sources, not stamped per frame.
  double RealtimeNow() const { return clock_->Now(); }
  WallClock::TimePoint WallNow() const { return wall_->Now(); }

  // Replaces the sources (tests); resets the frame values.
  void UseClock(std::shared_ptr<ClockSource> clock);
  void UseWallClock(std::shared_ptr<WallClock> wall);
  void Reset();

 private:
  friend class FrameLoop;
  Time();

  std::shared_ptr<ClockSource> clock_;
  std::shared_ptr<WallClock> wall_;
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f, timeScale_ = 1, maximumDeltaTime_ = 1.0f / 3.0f;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace qw::engine
