/*
 * Hashes the four corners of the cell around a point through a shuffled table, takes a gradient
 * value from each and blends them with eased weights. The table is built on first use and only
 * read afterwards, so calls share no changing state and equal inputs meet equal gradients.
 */
#include "world/PerlinNoise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace qw {

namespace {

// A fixed permutation of 0..255, shuffled by a fixed linear congruential
// sequence, doubled to avoid wrapping indices.
const std::array<uint8_t, 512>& Permutation() {
  static const std::array<uint8_t, 512> p = [] {
    std::array<uint8_t, 256> base{};
    for (int i = 0; i < 256; ++i) base[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545F491u;
    for (int i = 255; i > 0; --i) {
      // The order of these steps fixes the table: another constant, shift or loop direction would
      // change the noise everywhere.
      state = state * 1664525u + 1013904223u;
      const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
      std::swap(base[static_cast<size_t>(i)], base[static_cast<size_t>(j)]);
    }
    std::array<uint8_t, 512> out{};
    for (size_t i = 0; i < 512; ++i) out[i] = base[i & 255];
    return out;
  }();
  return p;
}

// Has zero slope at 0 and 1, so neighbouring cells join without a crease; 0.5 maps to 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + t * (b - a); }

float Gradient(uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

}  // namespace

float PerlinNoise::Sample(float x, float y) {
  const auto& p = Permutation();
  const float fx = std::floor(x), fy = std::floor(y);
  const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
  const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  auto h = [&](int i, int j) {
    // The largest index is 255 + 255 + 1 = 511, the last entry of the doubled table.
    return p[static_cast<size_t>(p[static_cast<size_t>(xi + i)] + yi + j)];
  };
  const float n =
      Lerp(Lerp(Gradient(h(0, 0), dx, dy), Gradient(h(1, 0), dx - 1, dy), u),
           Lerp(Gradient(h(0, 1), dx, dy - 1), Gradient(h(1, 1), dx - 1, dy - 1), u), v);
  // n lies in [-1, 1]; most values fall well inside it.
  return 0.5f + 0.5f * n;
}

}  // namespace qw
