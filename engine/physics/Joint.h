// Joints hold a body to another body (or to its place in the world when
// connectedBody is null). Both break when the force (or torque) they must
// apply in one step exceeds breakForce (breakTorque); a broken joint tells
// the listeners of its object and is destroyed. Set the fields before the
// joint's first step; later changes need Changed. Main thread only.
#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class Rigidbody;
struct JointSlot;

class Joint : public Component {
 public:
  ~Joint() override;

  // Often another object's body: reads as null once that is destroyed, and
  // the joint then holds to the world.
  Handle<Rigidbody> connectedBody;
  // The pivot in the own body's local space.
  Vector3 anchor;
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();

  bool broken() const { return broken_; }
  void Changed();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  JointSlot* slot_ = nullptr;
  bool broken_ = false;
};

// Keeps the two bodies at the relative pose they had when it was made.
class FixedJoint final : public Joint {};

// Pulls the anchor toward where it was relative to the other body when the
// joint was made, like a spring (N per m) with a damper (N per m/s), with
// free play between minDistance and maxDistance; rotation stays free.
class SpringJoint final : public Joint {
 public:
  float spring = 10;
  float damper = 0.2f;
  float minDistance = 0;
  float maxDistance = 0;
};

}  // namespace qw::engine
