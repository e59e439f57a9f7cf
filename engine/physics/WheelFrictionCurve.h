// A wheel's tyre friction curve: force rises with slip to the extremum,
// then falls to the asymptote; stiffness scales the whole curve. Read by the
// wheel collider. Pure value type.
#pragma once

namespace qw::engine {

struct WheelFrictionCurve {
  float extremumSlip = 1;
  float extremumValue = 1;
  float asymptoteSlip = 2;
  float asymptoteValue = 0.5f;
  float stiffness = 1;
  constexpr bool operator==(const WheelFrictionCurve&) const = default;
};

}  // namespace qw::engine
