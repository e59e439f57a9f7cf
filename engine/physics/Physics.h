// Scene queries and collision exclusions of the physics world. Until the
// rigid-body library is wired in, queries test the world boxes of the
// scene's active, non-trigger colliders, which is exact for unrotated box
// colliders. Exclusions are kept as collider pairs that the simulation and
// contact callbacks consult. Main thread only.
#pragma once

#include <optional>
#include <set>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/math/Bounds.h"
#include "engine/physics/Collider.h"

namespace qw::engine {

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  float distance = 0;
  // The surface normal at the point (unit length).
  Vector3 normal;
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // need not be normalised
};

class Physics {
 public:
  // Closest hit of the ray within maxDistance against colliders whose
  // object's layer is in layerMask; none when nothing is hit. Colliders
  // that hold the origin are not hit.
  static std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction,
                                           float maxDistance, int layerMask);
  // Distance along the normalised ray at which it enters the box (0 from
  // inside); none when it misses.
  static std::optional<float> IntersectRay(const Bounds& box, const Ray& ray);

  // Whether a and b take part in collisions with each other.
  static void IgnoreCollision(const Collider* a, const Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);
  // Forgets every exclusion (a new scene, tests).
  static void ClearIgnoredPairs();

 private:
  static std::set<std::pair<int64_t, int64_t>>& Ignored();
};

}  // namespace qw::engine
