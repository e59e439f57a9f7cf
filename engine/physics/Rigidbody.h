// A rigid body: moves its object by physics (dynamic) or is moved by the
// game and pushes what it meets (kinematic). Its colliders are the enabled
// colliders on its object and below it that have no nearer Rigidbody.
// Forces of the Force and Acceleration modes act over the next step;
// impulses and velocity changes at once. Drags are per second, as a
// fraction of the velocity taken off each second (clamped at a full stop).
// Main thread only.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace qw::engine {

struct BodySlot;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  CollisionDetection collisionDetection() const { return detection_; }
  void SetCollisionDetection(CollisionDetection mode);

  // Local centre of mass; the middle of the colliders until set.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;

  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vector3 w);
  // Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);

  // Teleports the body (and its object) to a world pose.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldImpl;
  void Changed();  // rebuild at the next step or query

  BodySlot* slot_ = nullptr;
  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  bool kinematic_ = false, useGravity_ = true, freezeRotation_ = false;
  CollisionDetection detection_ = CollisionDetection::Discrete;
  std::optional<Vector3> centerOfMass_;
  // Read while the body is not in a world yet.
  Vector3 pendingVelocity_, pendingAngular_;
};

}  // namespace qw::engine
