// A line strip (or a list of separate segments) of the render description: points in world space
// (or in its object's space when useWorldSpace is off) drawn in one colour. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class RenderList;

class LineRenderer final : public PresentationComponent {
 public:
  ~LineRenderer() override;

  std::vector<Vector3> positions;
  Color color = Color::White();
  bool useWorldSpace = true;
  bool loop = false;  // joins the last point back to the first
  // The points are pairs, each its own segment (no strip): outlines, grids.
  bool segments = false;
  float startWidth = 0.1f, endWidth = 0.1f;  // metres

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderList;
  RenderList* list_ = nullptr;
  size_t slot_ = ~size_t{0};  // in the render list, while it is in it
};

}  // namespace qw::engine
