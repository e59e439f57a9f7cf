// The game's door to the physics of a scene: queries against the scene's
// physics world, and pairwise collision exclusions between colliders.
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace qw::engine {

class Physics {
 public:
  static std::optional<RaycastHit> Raycast(const Scene& scene, Vector3 origin, Vector3 direction,
                                           float maxDistance, int layerMask) {
    return scene.physics().Raycast(origin, direction, maxDistance, layerMask);
  }
  static std::optional<RaycastHit> SphereCast(const Scene& scene, Vector3 origin, float radius,
                                              Vector3 direction, float maxDistance, int layerMask) {
    return scene.physics().SphereCast(origin, radius, direction, maxDistance, layerMask);
  }
  static std::vector<Collider*> OverlapBox(const Scene& scene, Vector3 center, Vector3 halfExtents,
                                           Quaternion rotation, int layerMask) {
    return scene.physics().OverlapBox(center, halfExtents, rotation, layerMask);
  }
  static bool CheckBox(const Scene& scene, Vector3 center, Vector3 halfExtents, Quaternion rotation,
                       int layerMask) {
    return scene.physics().CheckBox(center, halfExtents, rotation, layerMask);
  }

  // Whether a and b take part in collisions with each other.
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);
  // Forgets every exclusion (a new scene, tests).
  static void ClearIgnoredPairs();

 private:
  static std::set<std::pair<int64_t, int64_t>>& Ignored();
};

}  // namespace qw::engine
