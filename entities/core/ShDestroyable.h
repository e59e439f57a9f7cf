// The level that gives an entity health. It computes no damage: damage
// requests become game events (SvDestroyable) and the plugins' handlers
// change health and call ShDie. A fresh destroyable has health 0 and counts
// as dead until its first spawn restores it. Main thread only.
#pragma once

#include "entities/core/ShMountable.h"

namespace qw {

class SvDestroyable;

class ShDestroyable : public ShMountable {
 public:
  SvDestroyable* svDestroyable = nullptr;
  float health = 0;
  float maxStat = 20;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ShMountable::VisitFields(v);
    v("maxStat", maxStat);
  }

  bool IsDead() const override { return health <= 0; }
  float MountHealth() const override { return health; }
  bool IsDestroyable() const override { return true; }
  // A dead one is restored before it is placed; a living one keeps its health.
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;

  virtual void RestoreStats() { health = maxStat; }
  // The hit effect pool for a kind of damage: 2 for melee, 1 for the rest.
  static int HitEffectPool(DamageIndex kind) { return kind == DamageIndex::Melee ? 2 : 1; }
  // Shows a hit effect at the point (client only; a display part).
  virtual void HitEffect(engine::Collider* collider, DamageIndex kind, engine::Vector3 point,
                         engine::Vector3 normal);
  // On the server raises DestroyableDeath; then destroys the entity when
  // DestroyOnDeath answers true. The handlers see the living object.
  virtual void ShDie(ShPlayer* attacker);
  virtual bool DestroyOnDeath() const { return true; }
};

}  // namespace qw
