// A mesh collider: the triangles of a render mesh. A static one collides
// with its exact triangles; on a rigid body (which needs a closed, convex
// shape) or with convex set, the convex hull of its vertices is used.
// Main thread only.
#pragma once

#include <algorithm>
#include <memory>

#include "engine/physics/Collider.h"

namespace qw::engine {

class MeshCollider final : public Collider {
 public:
  std::shared_ptr<const MeshData> mesh;
  bool convex = false;

  ShapeKind kind() const override { return ShapeKind::Mesh; }
  Bounds bounds() const override {
    if (!mesh || mesh->vertices.empty()) return {transform()->TransformPoint(center), {}};
    Vector3 lo = mesh->vertices[0], hi = lo;
    for (Vector3 v : mesh->vertices)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    return WorldBox(center + (lo + hi) * 0.5f, hi - lo);
  }
};

}  // namespace qw::engine
