#include "foundation/TransformStruct.h"

#include "engine/core/Transform.h"

namespace qw {

TransformStruct::TransformStruct(const engine::Transform& transform)
    : position(transform.position()),
      rotation(transform.rotation()),
      scale(transform.localScale()) {}

TransformStruct operator-(const TransformStruct& lhs, const TransformStruct& rhs) {
  return {lhs.position - rhs.position,
          engine::Quaternion::Inverse(rhs.rotation) * lhs.rotation,
          {lhs.scale.x / rhs.scale.x, lhs.scale.y / rhs.scale.y, lhs.scale.z / rhs.scale.z}};
}

TransformStruct operator+(const TransformStruct& lhs, const TransformStruct& rhs) {
  return {lhs.position + rhs.position, lhs.rotation * rhs.rotation,
          engine::Vector3::Scale(lhs.scale, rhs.scale)};
}

}  // namespace qw
