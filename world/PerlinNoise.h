// Two-dimensional gradient (Perlin) noise with values in about 0..1. The
// weather follows it at the shared clock, so server and clients must use
// this one function with its fixed permutation. Any thread.
#pragma once

namespace qw {

class PerlinNoise {
 public:
  static float Sample(float x, float y);
};

}  // namespace qw
