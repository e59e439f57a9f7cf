/*
 * Turns a driver's input into forces on ground and water vehicles: torque on wheel colliders, lean
 * on bikes, turning torque on tracks and thrust at a boat's motor. The control steps build on the
 * shared transport step and then use the speed limit and velocity held by the object; the bike
 * applies its lean before handing on. They read controller without testing it, so they need a
 * driver in place. Wheel strengths start at zero and are derived from the body's mass at
 * initialisation, so driving before that gives no torque.
 */
#include "entities/transports/ShWheeled.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/SvTransport.h"
#include "foundation/UtilMath.h"
#include "world/ShManager.h"

namespace qw {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace

// ---- ShWheeled -------------------------------------------------------------

float ShWheeled::MotorTorque(float strength, float throttle, float wheelSpeed, float limit) {
  // The ratio reduces torque while wheelSpeed and limit share a sign. With strength 100 and full
  // throttle, a wheel at 15 against a limit of 20 gets 25, and one at 25 gets -25.
  if (limit == 0) return 0;
  return strength * throttle * (1 - wheelSpeed / limit);
}

float ShWheeled::CoastingBrake(float strength, float velocity, float limit) {
  // Squaring drops the direction of travel, so rolling backwards brakes just as hard. At half the
  // limit the result is an eighth of strength; above the limit it keeps growing, since nothing
  // clamps it.
  if (limit == 0) return 0;
  const float r = velocity / limit;
  return strength * 0.5f * r * r;
}

// One turn covers 2 × pi × radius and rpm / 60 is turns per second: radius 0.4 at 60 rpm gives
// about 2.5 m/s.
float ShWheeled::WheelSpeed(float radius, float rpm) { return radius * 2 * kPi * rpm / 60; }

void ShWheeled::OnStarted() {
  if (!positionRB) return;
  engine::Vector3 c = positionRB->centerOfMass();
  // Scales the current height above the body's origin, so 0.5 becomes 0.2. A second call would
  // scale the result again.
  c.y *= kCentreOfMassScale;
  positionRB->SetCenterOfMass(c);
}

void ShWheeled::SetMotorBrake(float motor, float brake) {
  for (engine::WheelCollider* w : wheels) {
    w->motorTorque = motor;
    w->brakeTorque = brake;
  }
}

void ShWheeled::Initialize() {
  ShTransport::Initialize();
  // Sharing the mass over the wheels lets one factor suit light and heavy bodies: 1200 kg on four
  // wheels is 300 per wheel, and an engineFactor of 2 gives 600. The test also keeps an empty
  // wheel list out of the division.
  if (!wheels.empty() && positionRB) {
    const float perWheel = positionRB->mass() / static_cast<float>(wheels.size());
    engineStrength = engineFactor * perWheel;
    brakeStrength = brakeFactor * perWheel;
  }
}

void ShWheeled::ResetInputs() {
  ShTransport::ResetInputs();
  // A parked vehicle holds itself.
  SetMotorBrake(0, controller ? 0 : brakeStrength * 0.5f);
}

void ShWheeled::UpdateGrounded() {
  // Cleared first so that ground from an earlier step does not linger when no wheel touches or the
  // vehicle is under water. The first wheel with a hit decides.
  ground = nullptr;
  if (isUnderwater) return;
  engine::WheelHit hit;
  for (engine::WheelCollider* w : wheels)
    if (w->GetGroundHit(hit)) {
      ground = hit.collider;
      return;
    }
}

void ShWheeled::MoveControlled() {
  ShTransport::MoveControlled();
  const float throttle = controller->input.x;
  if (absoluteInput > kThrottleDeadZone) {
    // Throttle against the motion brakes until the vehicle is almost still, then drives the other
    // way. Rolling at 5 m/s with throttle -1 brakes; at 0.05 m/s the same input gives motor
    // torque.
    if (std::abs(forwardVelocity) > kReverseBrakeSpeed && Sign(forwardVelocity) != Sign(throttle)) {
      SetMotorBrake(0, absoluteInput * brakeStrength);
    } else {
      for (engine::WheelCollider* w : wheels) {
        w->motorTorque =
            MotorTorque(engineStrength, throttle, WheelSpeed(w->radius, w->rpm()), speedLimit);
        // Clears the brake left by an earlier braking or coasting step, which would otherwise
        // fight the motor.
        w->brakeTorque = 0;
      }
    }
  } else {
    SetMotorBrake(0, CoastingBrake(brakeStrength, forwardVelocity, speedLimit));
  }
  if (!manager) return;
  engine::WheelHit hit;
  for (engine::WheelCollider* w : wheels) {
    // Friction follows the ground under each wheel separately. A tag without an entry leaves the
    // wheel's curve as it was.
    if (!w->GetGroundHit(hit) || !hit.collider) continue;
    const std::string& tag = hit.collider->gameObject()->tag();
    if (auto it = manager->forwardFriction.find(tag); it != manager->forwardFriction.end())
      w->forwardFriction = it->second;
    if (auto it = manager->sidewaysFriction.find(tag); it != manager->sidewaysFriction.end())
      w->sidewaysFriction = it->second;
  }
}

// ---- steerables, bikes, cars ------------------------------------------------

void ShSteerable::PreInitialize(int32_t id, ShManager* sharedManager,
                                engine::Component* roleManager) {
  ShWheeled::PreInitialize(id, sharedManager, roleManager);
  // The cast gives null both for no client side and for one of another kind, so clSteerable must
  // be tested before use.
  clSteerable = dynamic_cast<ClSteerable*>(clEntity);
  if (clSteerable) clSteerable->steerable = this;
}

float ShBike::TargetLean(float yawRate, engine::Vector3 w, float v, float g) {
  // A near-zero local yaw rate (a bike on its side) has no lean to ask for.
  if (std::abs(yawRate) < kTurnRate || std::abs(w.y) < 1e-6f) return 0;
  // Balances the turn against gravity. The first argument is not negative, so atan2 gives 0 to pi
  // and taking off pi folds it into a signed lean. With v 10, w.y 0.5, w.x 0 and g -9.81 it gives
  // 2.67, folded to -0.47, and half of that is returned: about -0.24.
  float angle = std::atan2(v * v, (v / w.y) * (w.x * v + g));
  if (angle > kPi / 2) angle -= kPi;
  if (!std::isfinite(angle)) return 0;
  return std::clamp(angle, -maxLean, maxLean) * leanScale;
}

void ShBike::Initialize() {
  if (!kickStandPath.empty())
    if (engine::Transform* t = MainT()->Find(kickStandPath))
      kickStand = t->gameObject()->GetComponent<engine::Collider>();
  ShSteerable::Initialize();
}

void ShBike::OnStarted() {
  ShSteerable::OnStarted();
  if (!positionRB) return;
  engine::Vector3 c = positionRB->centerOfMass();
  // Replaces the height the base step has just scaled, so a bike's centre of mass sits level with
  // its origin.
  c.y = 0;
  positionRB->SetCenterOfMass(c);
}

void ShBike::ResetInputs() {
  ShSteerable::ResetInputs();
  if (kickStand) kickStand->SetEnabled(!controller);
}

void ShBike::MoveControlled() {
  if (positionRB) {
    if (Grounded()) {
      const engine::Vector3 worldW = positionRB->angularVelocity();
      const engine::Vector3 w = MainT()->InverseTransformDirection(worldW);
      const float g = gameObject()->scene()->physics().gravity().y;
      const float target = TargetLean(worldW.y, w, forwardVelocity, g);
      // The sine of the sideways tilt is turned back into an angle, then weighted by how upright
      // the bike is: a 30 degree roll counts as about 0.45 instead of 0.52.
      const float current = Util::FastASin(MainT()->right().y) * MainT()->up().y;
      positionRB->AddRelativeTorque({0, 0, (target - current) * leanForce},
                                    engine::ForceMode::VelocityChange);
    } else {
      // Off the ground the raw input acts as torque about the bike's own axes, so the throttle
      // axis pitches it.
      positionRB->AddRelativeTorque(controller->input * airControl,
                                    engine::ForceMode::Acceleration);
    }
  }
  ShSteerable::MoveControlled();
}

void ShVehicle::PreInitialize(int32_t id, ShManager* sharedManager,
                              engine::Component* roleManager) {
  ShSteerable::PreInitialize(id, sharedManager, roleManager);
  clVehicle = dynamic_cast<ClVehicle*>(clEntity);
  if (clVehicle) clVehicle->vehicle = this;
}

void ShVehicle::DestroyExtras() {
  if (clVehicle) {
    for (engine::Transform* m : clVehicle->wheelsModels)
      if (m) gameObject()->scene()->Destroy(m->gameObject());
    // Destroying the objects does not empty the list, so it is cleared to leave no stale pointers
    // behind.
    clVehicle->wheelsModels.clear();
  }
  ShSteerable::DestroyExtras();
}

void ShEmergencyVehicle::PreInitialize(int32_t id, ShManager* sharedManager,
                                       engine::Component* roleManager) {
  ShVehicle::PreInitialize(id, sharedManager, roleManager);
  clEmergencyVehicle = dynamic_cast<ClEmergencyVehicle*>(clEntity);
  if (clEmergencyVehicle) clEmergencyVehicle->emergencyVehicle = this;
  svEmergencyVehicle = dynamic_cast<SvEmergencyVehicle*>(svEntity);
  if (svEmergencyVehicle) svEmergencyVehicle->emergencyVehicle = this;
}

void ShEmergencyVehicle::CleanUp() {
  ShVehicle::CleanUp();
  // Clearing the flag also lets a running SvEmergencyVehicle::ClearPath loop end when it next
  // wakes.
  if (ShManager::isServer)
    siren = false;  // the clients run their own clean-up
  else if (clEmergencyVehicle)
    clEmergencyVehicle->SetSiren(false);
}

void ShEmergencyVehicle::DestroyExtras() {
  if (clEmergencyVehicle) {
    if (clEmergencyVehicle->policeLightsObject)
      gameObject()->scene()->Destroy(clEmergencyVehicle->policeLightsObject);
    clEmergencyVehicle->policeLightsObject = nullptr;
  }
  ShVehicle::DestroyExtras();
}

// ---- tracked -----------------------------------------------------------------

void ShTracked::MoveControlled() {
  ShWheeled::MoveControlled();
  const float z = controller->input.z;
  if (z == 0 || !Grounded() || !positionRB) return;
  // Replaces the coasting brake the base step has just set, which would hold the tracks against a
  // turn on the spot.
  if (absoluteInput == 0 && std::abs(forwardVelocity) < kReverseBrakeSpeed)
    SetMotorBrake(engineStrength * kFreeTrackShare, 0);  // the tracks turn free
  const float target = z < 0 ? rotateLimit : -rotateLimit;
  const float yaw = MainT()->InverseTransformDirection(positionRB->angularVelocity()).y;
  // z sets the sign and the force, not the target rate. With rotateLimit 1, z -0.5, yaw 0.4 and
  // rotateStrength 10 the torque is 0.6 × 0.5 × 10 = 3.
  positionRB->AddRelativeTorque({0, (target - yaw) * std::abs(z) * rotateStrength, 0},
                                engine::ForceMode::Acceleration);
}

// ---- boats -------------------------------------------------------------------

void ShBoat::SetSteeringAngle(float angle) {
  // A boat steers by turning its motor, so the wheel steering of the base is not called.
  if (motorT)
    motorT->SetLocalRotation(engine::Quaternion::AngleAxis(-angle, engine::Vector3::Up()));
}

void ShBoat::Initialize() {
  // Looked up first, so the motor is already known while the base initialisation runs.
  if (!motorPath.empty()) motorT = MainT()->Find(motorPath);
  ShTransport::Initialize();
}

void ShBoat::Move() {
  ShTransport::Move();
  if (!isUnderwater || !positionRB) return;
  engine::Vector3 c = engine::Vector3::Cross(MainT()->up(), engine::Vector3::Up());
  // The cross product's length is the sine of the tilt, so the torque grows with tilt up to about
  // 14.5 degrees and then stays at 0.25 × 10 = 2.5.
  if (c.Magnitude() > kRightingLimit) c = c.Normalized() * kRightingLimit;
  positionRB->AddTorque(c * kRightingGain, engine::ForceMode::Acceleration);
}

void ShBoat::MoveControlled() {
  ShTransport::MoveControlled();
  if (!isUnderwater || !positionRB) return;
  const float throttle = controller->input.x;
  // Pushing at the motor along its own forward axis makes a turned motor swing the hull as well as
  // drive it.
  if (absoluteInput > ShWheeled::kThrottleDeadZone && motorT)
    positionRB->AddForceAtPosition(motorT->forward() * (engineFactor * throttle),
                                   motorT->position(), engine::ForceMode::Acceleration);
  const engine::Vector3 right = MainT()->right();
  // Damps sideways drift of the whole body: 2 m/s to the right with turnFactor 0.5 gives 1 m/s² to
  // the left.
  positionRB->AddForce(right * (-engine::Vector3::Dot(right, positionRB->velocity()) * turnFactor),
                       engine::ForceMode::Acceleration);
  if (motorT) {
    // The velocity at this point includes the hull's rotation, so this second damping also resists
    // the stern swinging out.
    const engine::Vector3 p = positionRB->GetPointVelocity(motorT->position());
    const engine::Vector3 motorRight = motorT->right();
    positionRB->AddForceAtPosition(motorRight * (-engine::Vector3::Dot(motorRight, p) * turnFactor),
                                   motorT->position(), engine::ForceMode::Acceleration);
  }
}

}  // namespace qw
