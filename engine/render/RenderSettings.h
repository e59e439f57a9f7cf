// The scene-wide lighting of the render description: one sun (a direction
// light), the ambient light, linear fog and the sky's two colours. One set
// per process, read by the window back end every frame. Main thread only.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace qw::engine {

struct RenderSettings {
  // The direction the sunlight travels (from the sun towards the ground).
  Vector3 sunDirection = Vector3{0.35f, -0.8f, 0.45f}.Normalized();
  Color sunColor{1, 0.96f, 0.9f, 1};
  float sunIntensity = 1;
  Color ambientColor{0.42f, 0.45f, 0.5f, 1};

  bool fog = false;
  Color fogColor{0.62f, 0.7f, 0.78f, 1};
  float fogStartDistance = 50;  // metres from the camera
  float fogEndDistance = 400;

  Color skyTopColor{0.32f, 0.52f, 0.82f, 1};
  Color skyHorizonColor{0.7f, 0.8f, 0.9f, 1};

  bool operator==(const RenderSettings&) const = default;

  static RenderSettings& Current();
};

}  // namespace qw::engine
