// An axis-aligned box: centre and size, in metres. Pure value type.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/math/Vector.h"

namespace qw::engine {

struct Bounds {
  Vector3 center;
  Vector3 size;

  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}
  constexpr bool operator==(const Bounds&) const = default;

  constexpr Vector3 extents() const { return size * 0.5f; }
  constexpr Vector3 min() const { return center - extents(); }
  constexpr Vector3 max() const { return center + extents(); }
  static constexpr Bounds FromMinMax(Vector3 lo, Vector3 hi) { return {(lo + hi) * 0.5f, hi - lo}; }

  // Grows the box so it holds the point / the other box too.
  void Encapsulate(Vector3 p) {
    Vector3 lo = min(), hi = max();
    *this = FromMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                       {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
  }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  constexpr bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Distance along the normalised ray at which it enters the box (0 from
  // inside); none when it misses.
  std::optional<float> IntersectRay(Vector3 origin, Vector3 direction) const {
    Vector3 d = direction.Normalized();
    Vector3 lo = min(), hi = max();
    float tmin = 0, tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < 1e-12f) {
        if (origin[i] < lo[i] || origin[i] > hi[i]) return std::nullopt;
        continue;
      }
      float t1 = (lo[i] - origin[i]) / d[i], t2 = (hi[i] - origin[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      tmin = std::max(tmin, t1);
      tmax = std::min(tmax, t2);
      if (tmin > tmax) return std::nullopt;
    }
    return tmin;
  }
};

}  // namespace qw::engine
