// A camera of the render description: where the view is taken from (its
// object's transform, looking along +z with y up), the projection and the
// colour the frame is cleared to. A window back end draws the scene through
// the camera it is given; the server never uses one. Main thread only.
#pragma once

#include "engine/core/PresentationComponent.h"
#include "engine/math/Color.h"

namespace qw::engine {

class Camera final : public PresentationComponent {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, metres
  // Skybox clears to the sky gradient of the render settings; DepthOnly
  // keeps what an earlier camera drew and draws over it (a first-person
  // view of held items over the world).
  enum class ClearFlags { Skybox, SolidColor, DepthOnly };
  ClearFlags clearFlags = ClearFlags::Skybox;
  // The layers drawn, one bit per object layer.
  int cullingMask = ~0;
  Color backgroundColor{0.53f, 0.71f, 0.9f, 1};
  // Overdraw: every mesh is drawn in one dim colour, added up without the
  // depth test over black, so bright areas show where surfaces pile up.
  enum class Replacement { None, Overdraw };
  Replacement replacementShader = Replacement::None;
};

}  // namespace qw::engine
