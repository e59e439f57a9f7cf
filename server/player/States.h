// The behaviour states that pursue no target: standing, surrendering,
// restrained, waiting for a target, attacking from an aircraft, backing out
// when stuck, pulling over, holding the stop pose, walking the waypoint
// graph (and fleeing along it) and wandering from node to node. Times are
// game seconds. Main thread only (see State.h).
#pragma once

#include "server/player/State.h"

namespace qw {

class ShAircraft;
class ShEntity;

class FreezeState : public State {
 public:
  static constexpr float kFreezeTime = 8;
  float stopFreezeTime = 0;
  void EnterState() override;
  // Surrendered until the time is over and nobody views the inventory.
  void UpdateState() override;
};

class RestrainedState : public State {
 public:
  static constexpr float kMinTime = 60;
  static constexpr float kMaxTime = 180;
  float stopRestrainTime = 0;
  void EnterState() override;
  void UpdateState() override;
};

class WaitState : public State {
 public:
  static constexpr float kWaitTime = 5;
  float waitTime = 0;
  void EnterState() override;
  // Attacks the target once it is seen, within the wait.
  void UpdateState() override;
};

enum class AirState : int { Attack = 0, Evade = 1, Extend = 2 };

class AirAttackState : public State {
 public:
  static constexpr float kSafeRadius = 10;
  static constexpr float kSafeHeight = 40;
  ShAircraft* aircraft = nullptr;
  AirState airState = AirState::Attack;

  std::uint8_t StateMoveMode() const override { return 1; }
  // A valid target and an armed aircraft under the character.
  bool EnterTest() override;
  void UpdateState() override;

  // The goal raised clear of the ground between the aircraft and it.
  engine::Vector3 SafePos(engine::Vector3 goal) const;
  void FlySmart(engine::Vector3 goal);
  // An attack run at the target.
  void FlySmart();
};

class UnstuckState : public TimedState {
 public:
  float RunTime() const override { return 1.5f; }
  // Full reverse, a random side input.
  void EnterState() override;
  void ExitState() override;
};

class PullOverState : public TimedState {
 public:
  float RunTime() const override { return 3; }
  void EnterState() override;
  void ExitState() override;
};

class StopState : public MovingState {
 public:
  bool onOrigin = false;
  // A restore that could not bring it under its stop parent: it stands
  // where it is instead of restoring again every frame.
  bool unreachable = false;
  std::uint8_t StateMoveMode() const override { return 0; }
  // Back to the stop pose: at once from another place, else along a path.
  void EnterState() override;
  void UpdateState() override;
};

class WaypointState : public MovingState {
 public:
  void EnterState() override;
  void UpdateState() override;
  // Leaves the graph walk, except in the spawn frame.
  void ExitState() override;
};

class FleeState : public WaypointState {
 public:
  static constexpr float kFleeTime = 10;
  float stopFleeTime = 0;
  std::uint8_t StateMoveMode() const override { return 1; }
  void EnterState() override;
  void UpdateState() override;
};

class WanderState : public MovingState {
 public:
  // A graph node near the character (none: it asks to be destroyed).
  bool EnterTest() override;
  void UpdateState() override;
};

}  // namespace qw
