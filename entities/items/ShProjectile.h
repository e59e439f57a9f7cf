// Launchers: usables that throw entities (grenades, rockets, explosives)
// instead of tracing a shot: the server makes each of the mountable's
// thrown templates at the holder's aim point, then re-equips the launcher,
// or puts the hands up once a hand-thrown item is used up. The player
// model fires them. Main thread only.
#pragma once

#include "engine/time/Routine.h"
#include "entities/core/ShUsable.h"

namespace qw {

class ShProjectile : public ShUsable {
 public:
  // A holder with more spawned entities than this throws nothing.
  static constexpr size_t kSpawnedLimit = 23;
  static constexpr float kResetLead = 0.2f;  // s before the use delay ends

  bool MustAim() const override { return true; }
  float WeaponVelocity() const override { return ThrownVelocity(); }
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;

 private:
  engine::Routine ResetWeapon();
};

}  // namespace qw
