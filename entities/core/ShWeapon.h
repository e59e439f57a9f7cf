// Weapons: hitscan usables that deal damage (the bare hands are one; guns
// build on them in entities/items). The player model's Hands is a weapon.
// Main thread only.
#pragma once

#include "entities/core/ShUsable.h"

namespace qw {

class ShWeapon : public ShHitscan {
 public:
  float damage = 0;  // template setting: per hit

  template <class V>
  void VisitFields(V& v) {
    ShHitscan::VisitFields(v);
    v("damage", damage);
  }

  // The hitscan trace; a hit on a destroyable other than the holder shows
  // its hit effect on a client and deals `damage` on the server.
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

}  // namespace qw
