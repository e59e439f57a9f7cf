#include "engine/render/Mesh.h"

namespace qw::engine {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Bounds b(vertices[0], {});
  for (const Vector3& v : vertices) b.Encapsulate(v);
  bounds_ = b;
}

}  // namespace qw::engine
