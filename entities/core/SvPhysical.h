// The server halves of physical bodies and movables: the acceptance of the
// poses a client reports for the body it drives, the short pose history
// that hit checks rewind to, impulses told to the simulating client, the
// activation extras, and (movables) the health events and collision damage.
// Main thread only, on a server.
#pragma once

#include <deque>

#include "engine/physics/PhysicsEvents.h"
#include "entities/core/SvDestroyable.h"
#include "foundation/NetState.h"

namespace qw {

class ShPhysical;
class ShMovable;

class SvPhysical : public SvDestroyable {
 public:
  static constexpr size_t kHistory = 8;
  // 0.7 of the 0.125 s send interval.
  static constexpr double kReportGate = 0.0875;
  static constexpr float kAllowanceSeconds = 0.5f;  // v² × 0.25
  static constexpr float kAllowanceMargin = 1.5f;   // m²
  ShPhysical* physical = nullptr;
  engine::Handle<ShEntity> selfMarker;
  // Oldest first. Recorded from the position pass, which sees the half as
  // const.
  mutable std::deque<NetState> stateBuffer;
  mutable NetState lastState;
  double lastUpdateTime = -1e9;

  // A client's pose for this body. Too early: dropped. Not finite: refused.
  // Near enough (within half a second of travel and 1.22 m): taken, keeping
  // the velocity. Otherwise refused: the controller is sent the server's
  // pose. Answers whether the pose was taken.
  bool SvTryUpdateSmooth(engine::Vector3 position, engine::Quaternion rotation);
  // Whether the body may be where a client reports it, beyond the distance
  // check (a player bounds its rise and its path); a refusal is answered
  // like a pose too far away.
  virtual bool PoseAllowed(engine::Vector3 /*position*/) { return true; }
  void PushStateUpdate(bool hard) const;
  // An impulse here and, for a human controller, on its client too.
  void SvForce(engine::Vector3 force) override;

  bool CheckUpdatable() const override;
  void RefreshActivateArgs(MyWriter& record) override;
  void Destroy() override;
};

class SvMovable : public SvPhysical, public engine::ContactListener {
 public:
  static constexpr float kDriverShare = 0.35f;
  static constexpr float kDriverThreshold = 10;
  static constexpr float kMassRatioCap = 2;

  ShMovable* movable = nullptr;

  virtual float DamageScalar() const { return 0.005f; }
  // Collision damage; the collision-enter report of the physics world.
  void OnCollisionEnter(const engine::Collision& collision) override { OnContact(collision); }
  virtual void OnContact(const engine::Collision& collision);

  float RespawnTime() const override { return 10; }
  void RefreshActivateArgs(MyWriter& record) override;
  // Raises MovableRespawn; the plugins put it back.
  void Respawn() override;
  // Raises MovableDamage instead of DestroyableDamage.
  void Damage(DamageIndex kind, float amount, ShPlayer* attacker, engine::Collider* collider,
              engine::Vector3 source, engine::Vector3 hitPoint) override;
};

}  // namespace qw
