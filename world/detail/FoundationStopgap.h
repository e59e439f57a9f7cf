// The foundation pieces world code uses, and a stand-in for the wheel
// friction curves, which are being built in parallel; the stand-in goes
// once they land.
#pragma once

#include "foundation/ConstantSets.h"
#include "foundation/Crime.h"
#include "foundation/Enums.h"
#include "foundation/LayerType.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "foundation/UtilRandom.h"

namespace qw {

// A wheel friction curve (extremum and asymptote slip and value, stiffness).
struct WheelFrictionCurve {
  float extremumSlip = 1, extremumValue = 1, asymptoteSlip = 2, asymptoteValue = 1, stiffness = 1;
};
struct Friction {
  static constexpr WheelFrictionCurve forwardFriction{2, 1, 4, 1, 0.8f};
  static constexpr WheelFrictionCurve sidewaysFriction{0.5f, 1, 1, 1, 0.8f};
  static constexpr WheelFrictionCurve forwardFrictionGrass{2, 1, 4, 1, 0.4f};
  static constexpr WheelFrictionCurve sidewaysFrictionGrass{0.5f, 1, 1, 1, 0.4f};
};

}  // namespace qw
