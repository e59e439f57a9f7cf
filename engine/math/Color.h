// A colour with red, green, blue and alpha from 0 to 1. Plain data.
#pragma once

namespace qw::engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
};

}  // namespace qw::engine
