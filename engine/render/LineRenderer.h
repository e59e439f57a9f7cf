// A line strip of the render description: points in world space (or in its
// object's space when useWorldSpace is off) drawn in one colour.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class LineRenderer final : public PresentationComponent {
 public:
  std::vector<Vector3> positions;
  Color color = Color::White();
  bool useWorldSpace = true;
  bool loop = false;                         // joins the last point back to the first
  float startWidth = 0.1f, endWidth = 0.1f;  // metres
};

}  // namespace qw::engine
