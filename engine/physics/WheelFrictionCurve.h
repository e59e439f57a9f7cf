// A wheel's tyre friction curve: force rises with slip to the extremum,
// then falls to the asymptote; stiffness scales the whole curve. Slip is a
// sliding speed (m/s); the value is a fraction of the wheel's load. Read by
// the wheel collider. Pure value type.
#pragma once

#include <algorithm>
#include <cmath>

namespace qw::engine {

struct WheelFrictionCurve {
  float extremumSlip = 1;
  float extremumValue = 1;
  float asymptoteSlip = 2;
  float asymptoteValue = 0.5f;
  float stiffness = 1;
  constexpr bool operator==(const WheelFrictionCurve&) const = default;

  // The fraction of the load the tyre transmits at a slip (either sign):
  // a smooth rise from 0 to the extremum, a smooth change to the asymptote,
  // flat beyond it. Never negative; bad values give 0.
  float Evaluate(float slip) const {
    float s = std::abs(slip);
    if (!std::isfinite(s)) s = std::max(0.0f, asymptoteSlip);
    float value;
    if (s < extremumSlip) {
      float t = s / extremumSlip;
      value = extremumValue * t * (2 - t);  // full slope at 0, flat at the extremum
    } else if (s < asymptoteSlip) {
      float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
      value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
    } else {
      value = asymptoteValue;
    }
    value *= stiffness;
    return std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
  }
};

}  // namespace qw::engine
