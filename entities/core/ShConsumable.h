// Consumables: food, drink, drugs and medical items, consumed from the
// inventory (the player model's Consume, through the server player's
// consume service) or used on another player. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "entities/core/ShUsable.h"
#include "foundation/Enums.h"

namespace qw {

class ShConsumable : public ShHitscan {
 public:
  ConsumableType consumableIndex = ConsumableType::Food;  // template setting: the sound
  std::vector<BodyEffect> healedEffects;                  // template setting
  bool canRevive = false;                                 // template setting
  // Template settings: what one unit restores.
  float healthBoost = 0, hungerBoost = 0, thirstBoost = 0, energyBoost = 0;

  template <class V>
  void VisitFields(V& v) {
    ShHitscan::VisitFields(v);
    v("consumableIndex", consumableIndex);
    v("healedEffects", healedEffects);
    v("canRevive", canRevive);
    v("healthBoost", healthBoost);
    v("hungerBoost", hungerBoost);
    v("thirstBoost", thirstBoost);
    v("energyBoost", energyBoost);
  }

  // The item's, then each healed effect on a line, then the boosts above 0
  // as coloured values (health, hunger, thirst, energy).
  std::string GetTooltip() const override;
  // Used on another player: the server applies it to the player hit and,
  // when taken, removes one.
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
};

}  // namespace qw
