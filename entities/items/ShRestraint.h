// Restraints (handcuffs), detonators and phones. On the server a
// restraint forces its restrained item into a victim's hands, booking a
// false arrest or, for a computer-controlled officer and a wanted victim,
// a jailing; a detonator destroys the holder's spawned charges; a phone
// opens the phone's apps on its holder's client. Main thread only.
#pragma once

#include <string>

#include "entities/core/ShUsable.h"

namespace qw {

class ShRestraint : public ShHitscan {
 public:
  std::string restrained;  // template setting: the restrained-hands item

  template <class V>
  void VisitFields(V& v) {
    ShHitscan::VisitFields(v);
    v("restrained", restrained);
  }

  // Server: restrains the victim the holder hit, when it may be (not
  // restrained, alive, able to hold the restrained item), and books a
  // false arrest or a jailing. False when nothing happened.
  bool RestrainVictim(ShPlayer* victim);

  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

class ShDetonator : public ShUsable {
 public:
  std::string charge;  // template setting: the explosive template

  template <class V>
  void VisitFields(V& v) {
    ShUsable::VisitFields(v);
    v("charge", charge);
  }

  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

class ShPhone : public ShUsable {
 public:
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

}  // namespace qw
