// A box collider: a box in its object's local space (centre and size,
// metres), carried into the world by the object's transform. Its world box
// is the axis-aligned box around the turned, scaled shape. Main thread only.
#pragma once

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace qw::engine {

class BoxCollider final : public Collider {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};

  Bounds bounds() const override {
    Transform* t = transform();
    Vector3 c = t->TransformPoint(center);
    Vector3 half = Vector3::Scale(size, t->lossyScale()) * 0.5f;
    Quaternion r = t->rotation();
    Vector3 ax = r * Vector3{half.x, 0, 0}, ay = r * Vector3{0, half.y, 0},
            az = r * Vector3{0, 0, half.z};
    auto extent = [](float a, float b, float d) { return std::abs(a) + std::abs(b) + std::abs(d); };
    Vector3 e{extent(ax.x, ay.x, az.x), extent(ax.y, ay.y, az.y), extent(ax.z, ay.z, az.z)};
    return {c, e * 2.0f};
  }
};

}  // namespace qw::engine
