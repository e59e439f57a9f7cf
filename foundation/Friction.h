// The four wheel friction curves of the vehicles: on roads and on grass,
// forward and sideways. Constants: any thread.
#pragma once

#include "engine/physics/WheelFrictionCurve.h"

namespace qw {

struct Friction {
  static constexpr engine::WheelFrictionCurve forwardFriction{2, 1, 4, 1, 0.8f};
  static constexpr engine::WheelFrictionCurve sidewaysFriction{0.5f, 1, 1, 1, 0.8f};
  static constexpr engine::WheelFrictionCurve forwardFrictionGrass{2, 1, 4, 1, 0.4f};
  static constexpr engine::WheelFrictionCurve sidewaysFrictionGrass{0.5f, 1, 1, 1, 0.4f};
};

}  // namespace qw
