// A placed prop held in place by a breakable joint: it falls when hit hard
// enough and is put back at its starting pose 60 s later. Not an entity:
// each side simulates its own copy and nothing about props is sent. The
// server sets props up when it post-processes the map, a client when its
// world display starts. Main thread only.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Routine.h"
#include "world/Serialized.h"

namespace qw {

class Destructible : public Serialized, public engine::ContactListener {
 public:
  // Break force and torque per kg of the prop's mass.
  static constexpr float kBreakPerMass = 6000;
  static constexpr double kResetSeconds = 60;

  engine::Handle<engine::Rigidbody> rb;
  engine::Vector3 originalPosition;
  engine::Quaternion originalRotation;
  engine::Handle<engine::FixedJoint> fixedJoint;
  // The colliders on the prop's own object, not its children's.
  std::vector<engine::Handle<engine::Collider>> colliders;

  void Initialize();
  // A fixed joint to the world, unless one holds the prop already.
  void AddJoint();
  void ResetProp();
  void OnJointBreak(engine::Joint* joint) override;

 private:
  void SetSolid(bool solid);
  static engine::Routine ResetAfter(engine::Handle<Destructible> prop);
};

}  // namespace qw
