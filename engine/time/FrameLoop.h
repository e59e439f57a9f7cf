// The frame loop: at a target frame rate it stamps the clocks, drains the
// main-thread queue, runs the fixed steps owed by the elapsed game time (the
// physics hook, FixedUpdate, then the scene's physics world), then Update, the routines, LateUpdate
// and the deferred destruction of the scene. A time scale of 0 pauses the simulation: no fixed
// steps run, game time stands still. Main thread only.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "engine/time/Time.h"

namespace qw::engine {

class Scene;

class FrameLoop {
 public:
  explicit FrameLoop(Scene* scene);

  void SetScene(Scene* scene) { scene_ = scene; }
  Scene* scene() const { return scene_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 0; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetFixedStep(float seconds) { Time::Get().SetFixedDeltaTime(seconds); }
  // Runs once per fixed step before the components' FixedUpdate.
  void SetPhysicsStep(std::function<void(float)> step) { physics_ = std::move(step); }
  // While held, fixed steps run without stepping the scene's physics
  // world, so bodies stay where they were put (the server holds it while
  // it reads and post-processes a map: the client map data records the
  // placed poses, not wherever the bodies have settled meanwhile).
  void HoldPhysics(bool hold) { physicsHeld_ = hold; }
  bool physicsHeld() const { return physicsHeld_; }
  // Runs at the start of each frame, after the queue is drained.
  void SetFrameStart(std::function<void()> f) { frameStart_ = std::move(f); }

  // One frame, timed by the current clock source.
  void Tick();
  // Ticks at the target rate, sleeping between frames, until stop is set.
  void Run(const std::atomic<bool>& stop);

  int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }
  // Far above what the longest frame owes at any sane step.
  static constexpr int kMaxFixedStepsPerFrame = 200;

 private:
  Scene* scene_;
  int targetFrameRate_ = 50;
  double lastNow_ = -1;
  double fixedAccumulator_ = 0;
  int fixedStepsLastFrame_ = 0;
  bool physicsHeld_ = false;
  std::function<void(float)> physics_;
  std::function<void()> frameStart_;
};

}  // namespace qw::engine
