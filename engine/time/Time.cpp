/*
 * Creates the process-wide Time and sets its sources and start values. The first Get also gives
 * ProcessPiece one function that restores real clocks and default steps, and one that tells
 * whether frame count, game time or scale has moved from its start.
 */
#include "engine/time/Time.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

Time& Time::Get() {
  static Time instance;
  // Back on the real clocks with the program's steps, at time zero.
  static const bool joined =
      (ProcessPiece(
           "Time",
           [] {
             instance.UseClock(std::make_shared<SteadyClock>());
             instance.UseWallClock(std::make_shared<WallClock>());
             instance.SetFixedDeltaTime(0.02f);
             instance.SetMaximumDeltaTime(1.0f / 3.0f);
             instance.Reset();
           },
           [] {
             return instance.frameCount() != 0 || instance.time() != 0 || instance.timeScale() != 1;
           }),
       true);
  (void)joined;
  return instance;
}

Time::Time() : clock_(std::make_shared<SteadyClock>()), wall_(std::make_shared<WallClock>()) {}

void Time::UseClock(std::shared_ptr<ClockSource> clock) {
  clock_ = std::move(clock);
  Reset();
}

void Time::UseWallClock(std::shared_ptr<WallClock> wall) { wall_ = std::move(wall); }

void Time::Reset() {
  time_ = fixedTime_ = 0;
  // Engine time starts at the clock's present reading: a source standing at 12 gives 12 here while
  // game time is 0.
  unscaledTime_ = clock_->Now();
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace qw::engine
