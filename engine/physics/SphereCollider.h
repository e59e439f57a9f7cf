// A sphere collider: centre and radius in its object's local space; the
// largest axis of the object's scale scales the radius. Main thread only.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"

namespace qw::engine {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  ShapeKind kind() const override { return ShapeKind::Sphere; }
  Bounds bounds() const override {
    Vector3 s = transform()->lossyScale();
    float r = radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    return {transform()->TransformPoint(center), Vector3{r, r, r} * 2.0f};
  }
};

}  // namespace qw::engine
