// Triangle geometry for what a MeshFilter's mesh names: the unit primitives
// ("box", "sphere", "cylinder", "capsule", "plane", "quad", sized like their
// local boxes in the template library), or the mesh's own vertices and
// triangles, shaded flat. Built once per mesh by a window back end.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Mesh.h"

namespace qw::engine {

struct MeshGeometry {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<uint32_t> indices;
};

// The geometry of a unit primitive by name, or none for another name.
std::optional<MeshGeometry> PrimitiveGeometry(std::string_view name);

// The geometry a renderer draws for the mesh: its own triangles when it has
// vertices (indices past the vertices are dropped), else the primitive its
// name gives; empty when neither.
MeshGeometry GeometryOf(const Mesh& mesh);

}  // namespace qw::engine
