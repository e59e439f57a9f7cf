// The physics world of one scene: the rigid bodies, colliders and joints of
// its active objects, stepped at a fixed interval by the frame loop, and
// the scene queries. Layers filter through the collision matrix and the
// query masks; pairs of colliders excluded with Physics::IgnoreCollision
// neither collide nor report (a body with several colliders is excluded
// from another when any pair between them is). Objects moved by the game
// are taken into the world at the next step or query. Owned by its Scene.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"

namespace qw::engine {

class Collider;
class Rigidbody;
class Joint;
class Scene;
struct PhysicsWorldImpl;

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vector3 point;
  float distance = 0;
  Vector3 normal;  // unit length
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene* scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const;
  void SetGravity(Vector3 g);

  // Advances the simulation by dt seconds, then reports contacts, trigger
  // overlaps and broken joints. dt <= 0 does nothing.
  void Step(float dt);

  // Queries, against colliders whose object's layer is in layerMask;
  // triggers are left out unless asked for. A ray that starts inside a
  // collider does not hit it. Directions need not be normalised.
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                    int layerMask, bool hitTriggers = false);
  // Every hit of the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                     int layerMask, bool hitTriggers = false);
  // The first hit of a sphere swept from origin; colliders it overlaps at
  // the start are not hit.
  std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction,
                                       float maxDistance, int layerMask, bool hitTriggers = false);
  // Colliders overlapping a turned box (half extents) or a sphere.
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                    int layerMask, bool hitTriggers = false);
  bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, int layerMask,
                bool hitTriggers = false);
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask,
                                       bool hitTriggers = false);

  // Puts a body at a past pose for queries; RestorePoses (or the end of a
  // RewindScope) returns every rewound body to where it was. No step may
  // run in between.
  void RewindBody(Rigidbody* body, Vector3 position, Quaternion rotation);
  void RestorePoses();

  // Takes moved objects and changed shapes into the world now.
  void SyncTransforms();

  // Counts, for tests and benchmarks.
  int bodyCount() const;
  int colliderCount() const;

  // Pairwise exclusions changed (Physics::IgnoreCollision).
  void ExclusionChanged(Collider* a, Collider* b, bool ignore);

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend class WheelCollider;
  std::unique_ptr<PhysicsWorldImpl> impl_;
};

// Rewinds bodies for the scope's queries.
class RewindScope {
 public:
  explicit RewindScope(PhysicsWorld& world) : world_(world) {}
  ~RewindScope() { world_.RestorePoses(); }
  RewindScope(const RewindScope&) = delete;
  RewindScope& operator=(const RewindScope&) = delete;
  void Rewind(Rigidbody* body, Vector3 position, Quaternion rotation) {
    world_.RewindBody(body, position, rotation);
  }

 private:
  PhysicsWorld& world_;
};

}  // namespace qw::engine
