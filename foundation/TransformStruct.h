// A position, rotation and scale as one value, with its difference and sum:
// the world builder takes the difference between two states of a gizmo and
// adds it to the selected objects. Plain data; any thread (the constructor
// from a Transform reads the scene: main thread).
#pragma once

#include "engine/math/Vector.h"

namespace qw::engine {
class Transform;
}

namespace qw {

struct TransformStruct {
  TransformStruct() = default;
  TransformStruct(engine::Vector3 position_, engine::Quaternion rotation_, engine::Vector3 scale_)
      : position(position_), rotation(rotation_), scale(scale_) {}
  // World position, world rotation and local scale of the object.
  explicit TransformStruct(const engine::Transform& transform);

  static const TransformStruct identity;

  template <class V>
  void VisitFields(V& v) {
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
  }

  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 scale{1, 1, 1};
};

inline const TransformStruct TransformStruct::identity{};

// lhs minus rhs: positions subtract, rotation inverse(rhs) x lhs, scales
// divide per component.
TransformStruct operator-(const TransformStruct& lhs, const TransformStruct& rhs);
// lhs plus rhs: positions add, rotation lhs x rhs, scales multiply.
TransformStruct operator+(const TransformStruct& lhs, const TransformStruct& rhs);

}  // namespace qw
