// The behaviour states that work on the server player's targetEntity:
// taking cover from it, following a leader, holding up, freeing, fighting,
// reviving and putting out a fire, with their bases (closing in, keeping a
// fighting distance and aiming, using the weapon or tool). Each ends
// through ResetAI once its target is no longer valid. Built on the moving
// base of State.h and made by MakeState.
// Main thread only, inside the character's tick, SetState or ResetAI.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/math/Vector.h"
#include "server/player/State.h"

namespace qw {

class ShProjectile;

class TargetState : public MovingState {
 public:
  bool EnterTest() override;
  void UpdateState() override;
};

// Runs to the near side of an obstacle between the character and its
// target and waits there.
class TakeCoverState : public TargetState {
 public:
  static constexpr int kProbes = 10;
  static constexpr float kWaitTime = 5;  // s at cover

  engine::Vector3 coverOrientation;
  bool reachedCover = false;
  float waitTime = 0;

  // The probe order: 1, -1, 2, -2 .. 5, -5.
  static int ProbeStep(int probe) { return (probe / 2 + 1) * (probe % 2 == 0 ? 1 : -1); }
  // Where probe c starts: 2 w |c| behind the origin (away from the target
  // along toTarget) and 2 w c to the side.
  static engine::Vector3 ProbeStart(engine::Vector3 origin, engine::Vector3 toTarget, float width,
                                    int c);

  std::uint8_t StateMoveMode() const override { return 1; }
  // The target test, then the first probe that finds a steep surface
  // with a navigation node near it; its path is planned.
  bool EnterTest() override;
  void UpdateState() override;
};

// Closes in on the target.
class ChaseState : public TargetState {
 public:
  std::uint8_t StateMoveMode() const override { return 0; }
  void EnterState() override;
  void UpdateState() override;
  // Re-plans once the target moved far, else follows the path.
  virtual void HandleDistantTarget();
};

// Stays with the leader, boarding what it rides and leaving it with it.
class FollowState : public ChaseState {
 public:
  std::uint8_t StateMoveMode() const override { return 1; }
  void UpdateState() override;
};

// Keeps a fighting distance from the target and aims at it.
class AimState : public ChaseState {
 public:
  static constexpr float kDismountSpeedSqr = 36;  // (6 m/s)^2
  static constexpr float kMaxDistance = 12;       // m

  // The distance kept to the target for a weapon's reach.
  static float DesiredDistance(float reach) { return std::min(reach, kMaxDistance) * 0.5f; }

  void EnterState() override;
  void UpdateState() override;
  void ExitState() override;
};

// Aims, then uses the active weapon or tool on the target.
class FireState : public AimState {
 public:
  void UpdateState() override;
};

class RobState : public AimState {
 public:
  static constexpr float kSurrenderTime = 8;  // s
  static constexpr float kTakeChance = 0.25f;
  static constexpr std::uint8_t kTheft = 7;

  float stopTime = 0;
  bool threatened = false;

  void EnterState() override;
  void UpdateState() override;
  void ExitState() override;
};

class FreeState : public AimState {
 public:
  void UpdateState() override;
};

class AttackState : public FireState {
 public:
  static constexpr float kThrowChance = 0.005f;
  static constexpr float kCoverChance = 0.01f;

  // The thrown weapon chosen (its template object) and its template index.
  const ShProjectile* projectile = nullptr;
  std::int32_t projectileIndex = 0;

  void EnterState() override;
  // Re-plans toward a target seen far away; waits once the path is used up.
  void HandleDistantTarget() override;
  void UpdateState() override;
  void ExitState() override;
};

class ReviveState : public FireState {
 public:
  void EnterState() override;
  void UpdateState() override;
};

class ExtinguishState : public FireState {
 public:
  void EnterState() override;
  void UpdateState() override;
};

}  // namespace qw
