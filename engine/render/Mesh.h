// A mesh of the render description: vertices, triangle indices and the
// local box around them. Shared between mesh holders (shared_ptr).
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

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  // The box around the vertices (an empty box at the origin without any).
  void RecalculateBounds();

 private:
  Bounds bounds_;
};

}  // namespace qw::engine
