// The restrained hands: the usable forced into a restrained player's hands
// (the player model's IsRestrained tests for it). It remembers the
// restraint item that made it, given back to whoever frees the player.
// Main thread only.
#pragma once

#include <string>

#include "entities/core/ShUsable.h"

namespace qw {

class ShRestrained : public ShUsable {
 public:
  // The chance per use, on the server, that struggling frees the player.
  static constexpr float kEscapeChance = 0.015f;

  std::string restraint;  // template setting: the restraint item template

  template <class V>
  void VisitFields(V& v) {
    ShUsable::VisitFields(v);
    v("restraint", restraint);
  }

  // Struggling: on the server, a use frees the player with kEscapeChance.
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

}  // namespace qw
