// The game's door to the physics of a scene: queries against the scene's
// physics world, and pairwise collision exclusions between colliders. A
// collider's exclusions go with it when it is destroyed, and the other side
// forgets them too. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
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
  // Drops every exclusion naming the collider (its destructor calls it).
  static void ForgetCollider(const Collider& gone);
  // How many pairs are excluded now.
  static std::size_t IgnoredPairCount();

 private:
  // The colliders each collider is excluded from, by instance id; a
  // collider's ignoredPairs_ is the length of its list, so a pair where
  // either side has none costs no lookup.
  struct Exclusions {
    Handle<Collider> collider;
    std::vector<int64_t> others;
  };
  static std::unordered_map<int64_t, Exclusions>& Excluded();
  static void Drop(int64_t self, int64_t other);
};

}  // namespace qw::engine
