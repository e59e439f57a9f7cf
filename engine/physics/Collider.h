// The base of every collider: a shape in its object's local space, carried
// into the world by the object's transform and scale. A collider under a
// Rigidbody (on its object or a parent) is part of that body; any other is
// static. Enabled colliders of active objects are in their scene's physics
// world. Shape fields are read when the collider joins the world; after
// changing them later, call ShapeChanged. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"

namespace qw::engine {

class Rigidbody;
struct ColliderSlot;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// Triangles of a mesh collider, in the collider's local space.
struct MeshData {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle
};

class Collider : public Component {
 public:
  ~Collider() override;

  static constexpr float kDefaultFriction = 0.6f;

  bool isTrigger = false;
  // Surface friction of a body's collider (0: frictionless); the body takes
  // the lowest of its colliders'. Read when the body is built; a change
  // needs ShapeChanged.
  float friction = kDefaultFriction;
  // Local offset of the shape's centre.
  Vector3 center;

  virtual ShapeKind kind() const = 0;
  // World-space box around the shape.
  virtual Bounds bounds() const = 0;

  // The body this collider is part of, or null when static.
  Rigidbody* attachedRigidbody() const;
  // Rebuilds the shape from the fields at the next step or query.
  void ShapeChanged();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The box of a local box (centre, size) turned and scaled into the world.
  Bounds WorldBox(Vector3 localCenter, Vector3 localSize) const {
    Transform* t = transform();
    Vector3 c = t->TransformPoint(localCenter);
    Vector3 half = Vector3::Scale(localSize, t->lossyScale()) * 0.5f;
    Quaternion r = t->rotation();
    Vector3 ax = r * Vector3{half.x, 0, 0}, ay = r * Vector3{0, half.y, 0},
            az = r * Vector3{0, 0, half.z};
    auto extent = [](float a, float b, float d) { return std::abs(a) + std::abs(b) + std::abs(d); };
    Vector3 e{extent(ax.x, ay.x, az.x), extent(ax.y, ay.y, az.y), extent(ax.z, ay.z, az.z)};
    return {c, e * 2.0f};
  }

 private:
  friend class PhysicsWorld;
  friend class Physics;
  friend struct PhysicsWorldImpl;
  ColliderSlot* slot_ = nullptr;
  int ignoredPairs_ = 0;  // pairwise exclusions naming this collider
};

}  // namespace qw::engine
