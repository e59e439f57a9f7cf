// An axis-aligned rectangle: corner (x, y), width and height. Plain data.
#pragma once

namespace qw::engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace qw::engine
