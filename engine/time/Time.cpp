#include "engine/time/Time.h"

namespace qw::engine {

Time& Time::Get() {
  static Time instance;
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
  unscaledTime_ = clock_->Now();
  deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
  inFixedStep_ = false;
}

}  // namespace qw::engine
