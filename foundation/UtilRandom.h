// The program's one random source: every random draw of game code goes
// through it, so a test that seeds it gets the same draws every run. The
// draws are computed here (not by the standard distributions, whose results
// differ between libraries). Any thread may draw; draws are serialised.
#pragma once

#include <cstdint>
#include <iterator>
#include <ranges>
#include <type_traits>

namespace qw::Util {

// Restarts the sequence; the process starts from a seed of its own.
void SeedRandom(uint64_t seed);
// A uniform integer in [min, max); min when max <= min.
int RandomRange(int min, int max);
// A uniform float from min to max.
float RandomRange(float min, float max);
// A uniform float in [0, 1).
float RandomValue();

// An element at a uniformly drawn index, in the collection's enumeration
// order (key-value collections give their pairs); the type's default when
// the collection is empty.
template <std::ranges::forward_range R>
auto GetRandom(const R& collection) {
  using Value = std::remove_cvref_t<std::ranges::range_value_t<R>>;
  auto count = static_cast<int>(std::ranges::distance(collection));
  if (count <= 0) return Value{};
  auto it = std::ranges::begin(collection);
  std::advance(it, RandomRange(0, count));
  return Value(*it);
}

}  // namespace qw::Util
