/*
 * Turns boxes in an object's own space into world boxes, reading the transform afresh at each call
 * and keeping nothing.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace qw::engine {

Bounds TransformBounds(const Transform& t, const Bounds& local) {
  Vector3 center = t.TransformPoint(local.center);
  Vector3 e = Vector3::Scale(local.extents(), t.lossyScale());
  Quaternion r = t.rotation();
  Vector3 ax = r * Vector3{e.x, 0, 0}, ay = r * Vector3{0, e.y, 0}, az = r * Vector3{0, 0, e.z};
  // Each scaled half-axis is rotated alone and the absolute parts are added, which gives the
  // smallest axis-aligned box around the turned one, also under negative scale: half extents 1, 2,
  // 3 turned 90 degrees about z become 2, 1, 3.
  Vector3 half{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
               std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
               std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
  return {center, half * 2.0f};
}

Bounds MeshRenderer::bounds() const {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh) return {transform()->position(), {}};
  return TransformBounds(*transform(), filter->sharedMesh->bounds());
}

Bounds SkinnedMeshRenderer::bounds() const {
  if (!sharedMesh) return {transform()->position(), {}};
  return TransformBounds(*transform(), localBounds);
}

}  // namespace qw::engine
