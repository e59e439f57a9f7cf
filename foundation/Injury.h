// One injury of a player: body part, kind and amount. Carried as three bytes
// (part, effect, amount) in a player's health blob. Plain data; any thread.
#pragma once

#include <cstdint>

#include "foundation/Enums.h"

namespace qw {

struct Injury {
  Injury() = default;
  Injury(BodyPart part_, BodyEffect effect_, uint8_t amount_)
      : part(part_), effect(effect_), amount(amount_) {}
  bool operator==(const Injury&) const = default;

  BodyPart part = BodyPart::Null;
  BodyEffect effect = BodyEffect::Null;
  uint8_t amount = 0;
};

}  // namespace qw
