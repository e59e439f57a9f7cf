// A shot snapshot: where a shot left from (position, view rotation, stance),
// its spread offset, and the shot number and burst count that key it in the
// holder's shot history. Plain data.
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/Enums.h"

namespace qw {

struct HitscanState {
  engine::Vector3 position;
  engine::Quaternion rotation;
  StanceIndex stanceIndex{};
  engine::Vector2 fireOffset;
  std::uint8_t fireIndex = 0;
  std::uint8_t burst = 0;

  HitscanState() = default;
  HitscanState(engine::Vector3 p, engine::Quaternion r, StanceIndex s, engine::Vector2 offset,
               std::uint8_t index, std::uint8_t burstCount)
      : position(p),
        rotation(r),
        stanceIndex(s),
        fireOffset(offset),
        fireIndex(index),
        burst(burstCount) {}
};

}  // namespace qw
