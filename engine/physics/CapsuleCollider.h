// A capsule collider: a cylinder with half-sphere ends along one local axis
// (0 x, 1 y, 2 z); height is end to end, at least twice the radius.
// Main thread only.
#pragma once

#include <algorithm>

#include "engine/physics/Collider.h"

namespace qw::engine {

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;

  ShapeKind kind() const override { return ShapeKind::Capsule; }
  Bounds bounds() const override {
    Vector3 size{radius * 2, radius * 2, radius * 2};
    size[std::clamp(direction, 0, 2)] = std::max(height, radius * 2);
    return WorldBox(center, size);
  }
};

}  // namespace qw::engine
