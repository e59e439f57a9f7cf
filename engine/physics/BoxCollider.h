// A box collider: a box in its object's local space (centre and size,
// metres). Main thread only.
#pragma once

#include "engine/physics/Collider.h"

namespace qw::engine {

class BoxCollider final : public Collider {
 public:
  Vector3 size{1, 1, 1};

  ShapeKind kind() const override { return ShapeKind::Box; }
  Bounds bounds() const override { return WorldBox(center, size); }
};

}  // namespace qw::engine
