// A mesh of the render description: vertices, triangle indices, the
// per-vertex normals, texture coordinates and tangents (empty or one per
// vertex) and the local box around them. Shared between mesh holders (shared_ptr).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name(std::move(name)) {}

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<uint32_t> triangles;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Vector4> tangents;  // w: the bitangent's sign
  // Raised by whoever changes the vertices after the first draw, so a
  // window back end uploads them again.
  uint32_t version = 0;
  void MarkChanged() { ++version; }

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  // The box around the vertices (an empty box at the origin without any).
  void RecalculateBounds();
  // Each vertex's normal: the sum of its triangles' area-weighted face
  // normals, normalised (up for a vertex on no triangle).
  void RecalculateNormals();
  // Tangents along the texture's u direction, from uv and the normals;
  // without uv every tangent is (1, 0, 0, 1).
  void RecalculateTangents();

 private:
  Bounds bounds_;
};

}  // namespace qw::engine
