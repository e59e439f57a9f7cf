#include "engine/time/FrameLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace qw::engine {

FrameLoop::FrameLoop(Scene* scene) : scene_(scene) {}

void FrameLoop::Tick() {
  Time& t = Time::Get();
  double now = t.RealtimeNow();
  if (lastNow_ < 0) lastNow_ = now;
  double rawDt = std::max(0.0, now - lastNow_);
  lastNow_ = now;
  // A long stall (debugger, slow disk) is not caught up in one frame.
  float dt = static_cast<float>(std::min<double>(rawDt, t.maximumDeltaTime()));

  ++t.frameCount_;
  t.unscaledTime_ = now;
  t.unscaledDeltaTime_ = static_cast<float>(rawDt);
  t.deltaTime_ = dt * t.timeScale_;
  t.time_ += t.deltaTime_;

  MainThreadQueue::Instance().Drain();
  if (frameStart_) frameStart_();

  fixedStepsLastFrame_ = 0;
  if (t.timeScale_ > 0) {
    fixedAccumulator_ += t.deltaTime_;
    const float step = t.fixedDeltaTime_;
    // The tolerance follows the step, so a tiny step never makes the bound
    // negative; a frame owing more steps than the cap drops the rest, as a
    // stall is dropped.
    while (fixedAccumulator_ >= step * (1 - 1e-6)) {
      if (fixedStepsLastFrame_ == kMaxFixedStepsPerFrame) {
        fixedAccumulator_ = 0;
        break;
      }
      fixedAccumulator_ -= step;
      t.fixedTime_ += step;
      t.inFixedStep_ = true;
      if (physics_) physics_(step);
      if (scene_) {
        scene_->FixedUpdate();
        // Forces the fixed updates applied act in this step.
        if (!physicsHeld_) scene_->physics().Step(step);
      }
      t.inFixedStep_ = false;
      ++fixedStepsLastFrame_;
    }
  }

  if (scene_) {
    scene_->Update();
    scene_->RunRoutines();
    scene_->LateUpdate();
    scene_->EndFrame();
  }
}

void FrameLoop::Run(const std::atomic<bool>& stop) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  while (!stop.load()) {
    Tick();
    if (targetFrameRate_ <= 0) continue;
    next += std::chrono::nanoseconds(1000000000LL / targetFrameRate_);
    auto now = clock::now();
    if (next < now - std::chrono::milliseconds(200)) next = now;  // fell behind: don't spin
    std::this_thread::sleep_until(next);
  }
}

}  // namespace qw::engine
