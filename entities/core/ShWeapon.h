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
};

}  // namespace qw
