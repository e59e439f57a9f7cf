// The server half of a destroyable: every damage request and self-destroy
// becomes a game event; the handlers decide. Main thread only, on a server.
#pragma once

#include "entities/core/SvMountable.h"

namespace qw {

class ShDestroyable;

class SvDestroyable : public SvMountable {
 public:
  ShDestroyable* destroyable = nullptr;

  // Raises DestroyableDamage (destroyable, kind, amount, attacker,
  // collider, source, hit point); changes nothing itself. A negative amount
  // asks for healing.
  void Damage(DamageIndex kind, float amount, ShPlayer* attacker, engine::Collider* collider,
              engine::Vector3 source, engine::Vector3 hitPoint) override;
  // Raises DestroyableDestroySelf (destroyable).
  virtual void SvDestroySelf();
  // A living one below its maximum gains the amount, up to the maximum, and
  // its nearby players are told; the healer's job learns of it. False (and
  // nothing done) for a dead or whole one.
  virtual bool SvHeal(float amount, ShPlayer* healer);
};

}  // namespace qw
