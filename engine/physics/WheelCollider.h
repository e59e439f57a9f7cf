// A wheel on a rigid body: a suspension that casts a ray down along its
// object's up axis, a tyre with forward and sideways friction curves, and a
// spinning wheel driven by motor torque and held by brake torque. The
// nearest Rigidbody on its object or above it carries it (looked up again
// whenever a body comes or goes, or the wheel is enabled); each physics step
// (before the body moves) the wheel finds the ground and pushes the body
// with the suspension and tyre forces, and the ground's body back.
//
// Geometry: `center` (local to the wheel's object) is the wheel centre with
// the suspension fully compressed; fully extended it hangs
// suspensionDistance lower. Distances and the radius are metres, not scaled
// by the object's scale. A positive steer angle turns the wheel's forward
// axis toward its right. Slips are sliding speeds in m/s: forward slip is
// the tyre surface's speed minus the ground's along the wheel (positive
// when spinning), sideways slip the speed the wheel slides to its right.
//
// At the coarse physics step the rising part of a friction curve is taken
// as grip: below the extremum slip the tyre holds up to the extremum force,
// beyond it it slides with the curve's force.
//
// Fields are read at every step, so they may change at any time.
// Main thread only; the game sets torques and steering in its fixed update,
// the physics world steps the wheel, presentation reads the pose.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace qw::engine {

class Collider;
class Rigidbody;
struct WheelSlot;

// The suspension's spring (N per m of compression beyond the target),
// damper (N per m/s of compression speed) and target position (the rest
// point as a fraction of the suspension distance: 0 fully extended, 1
// fully compressed).
struct SuspensionSpring {
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f;
  constexpr bool operator==(const SuspensionSpring&) const = default;
};

// Where and how the wheel touched the ground in the last step.
struct WheelHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;   // unit length, out of the ground
  float force = 0;  // the suspension's push (N), the tyre's load
  float forwardSlip = 0;
  float sidewaysSlip = 0;
};

// Results of one step for a grounded wheel, computed from what the physics
// world measured (all world space).
struct WheelContactInput {
  float dt = 0;
  float distance = 0;  // from the top of the travel to the ground, along the ray
  Vector3 point, normal;
  Collider* collider = nullptr;
  Vector3 up, forward;  // the suspension axis and the steered forward axis
  // The own body's velocity at the wheel minus the ground's, and what
  // gravity adds to it within the step (which the tyre must hold too).
  Vector3 slideVelocity, gravityStep;
  // This wheel's share of the body's effective mass at the contact along
  // the suspension axis, the tyre's forward and its sideways direction.
  float massUp = 0, massForward = 0, massSideways = 0;
};

class WheelCollider final : public Component {
 public:
  ~WheelCollider() override;

  Vector3 center;
  float radius = 0.5f;
  float mass = 20;  // kg; the wheel spins with the inertia of a disc
  float suspensionDistance = 0.3f;
  SuspensionSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{1, 1, 2, 0.5f, 1};
  WheelFrictionCurve sidewaysFriction{1, 1, 2, 0.5f, 1};
  float motorTorque = 0;  // N m, positive drives forward
  float brakeTorque = 0;  // N m, never negative in effect
  float steerAngle = 0;   // degrees

  // Revolutions per minute, positive rolling forward.
  float rpm() const;
  bool isGrounded() const { return grounded_; }
  // The ground contact of the last step; false (and hit untouched) when
  // the wheel did not touch ground.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel is drawn: its centre at the current suspension travel,
  // turned by the steer angle and the wheel's spin.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  // The body that carries the wheel, or null.
  Rigidbody* attachedRigidbody() const;

  // The world point of the top of the travel and the wheel's axes now.
  Vector3 SuspensionTop() const;
  Vector3 SteeredForward() const;

  // The step of a grounded wheel: updates the suspension, spin and hit and
  // returns the force on the body (at the wheel's centre). Called by the
  // physics world.
  Vector3 StepGrounded(const WheelContactInput& in);
  // The step of a wheel in the air: free spin, no force.
  void StepAirborne(float dt);
  // The step of a wheel on a kinematic body: travel and hit, no spin or force.
  void StepKinematic(const WheelContactInput* in);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsWorldImpl;
  float Inertia() const;
  float Travel() const;
  void Spin(float dt);

  WheelSlot* slot_ = nullptr;
  bool grounded_ = false;
  WheelHit hit_;
  float compression_ = 0;  // m of travel used
  float omega_ = 0;        // rad/s
  float spin_ = 0;         // rad, for the drawn pose
};

}  // namespace qw::engine
