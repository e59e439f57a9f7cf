// A pose snapshot of a body: position, rotation, stance and the scene clock
// when it was taken. The world layer stamps snapshots with the scene
// manager's clock and makes them from physical entities. Plain data.
#pragma once

#include "engine/math/Vector.h"
#include "foundation/Enums.h"

namespace qw {

struct NetState {
  engine::Vector3 position;
  engine::Quaternion rotation;
  StanceIndex stance{};
  float timestamp = 0;  // seconds of the scene clock

  NetState() = default;
  NetState(engine::Vector3 p, engine::Quaternion r, StanceIndex s, float now)
      : position(p), rotation(r), stance(s), timestamp(now) {}
};

}  // namespace qw
