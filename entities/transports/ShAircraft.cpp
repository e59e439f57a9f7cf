/*
 * Turns input, speed and attitude into accelerations on a flying body. MoveControlled calls its
 * base first and then adds its own share, so one step stacks righting torque, then steering, wind
 * vane and lift for winged craft, then thrust for aeroplanes. Helicopters bypass the winged part
 * and hold themselves up instead. Landing gear runs apart from this, in a routine that Spawn
 * starts.
 */
#include "entities/transports/ShAircraft.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Routine.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "world/ShManager.h"

namespace qw {

// ---- ShAircraft --------------------------------------------------------------

float ShAircraft::SpeedRatio() const {
  // Written as a negation so a NaN top speed also gives 0. The ratio has no upper cap: 60 against
  // a maxSpeed of 40 gives 1.5.
  if (!(maxSpeed > 0)) return 0;
  return Velocity().Magnitude() / maxSpeed;
}

engine::Vector3 ShAircraft::WindVaneTorque(engine::Vector3 velocity) const {
  const engine::Vector3 f = forwardT ? forwardT->forward() : MainT()->forward();
  const engine::Vector3 c = engine::Vector3::Cross(f, velocity);
  // Scaling the cross product by its own length squares it: a speed of 10 at 30 degrees off gives
  // length 5 and a torque of 25 times stabilityStrength.
  return c * (c.Magnitude() * stabilityStrength);
}

void ShAircraft::WindVane(engine::Vector3 velocity) {
  if (positionRB) positionRB->AddTorque(WindVaneTorque(velocity), engine::ForceMode::Acceleration);
}

void ShAircraft::Initialize() {
  ShTransport::Initialize();
  if (forwardT) return;
  engine::GameObject* o = gameObject()->scene()->CreateObject("Forward", MainT());
  forwardT = o->transform();
  forwardT->SetLocalPosition({});
  forwardT->SetLocalRotation(engine::Quaternion::Euler(angleOfAttack, 0, 0));
}

void ShAircraft::MoveControlled() {
  ShTransport::MoveControlled();
  // The cross product's length is the sine of the tilt: half strength at 30 degrees, full at 90,
  // none when exactly upside down.
  if (positionRB)
    positionRB->AddTorque(
        engine::Vector3::Cross(MainT()->up(), engine::Vector3::Up()) * uprightStrength,
        engine::ForceMode::Acceleration);
}

// ---- winged flight -----------------------------------------------------------

float ShFixedWing::Lift(engine::Vector3 up, engine::Vector3 v, float ratio, float strength) {
  const float speed = v.Magnitude();
  // The speed test avoids dividing by almost zero at rest. A b of -0.075 gives factor -0.5; the
  // caller multiplies by down, so a negative result pushes up.
  const float b = speed > 0.00001f ? engine::Vector3::Dot(up, v * (1 / speed)) : 0.0f;
  const float factor = std::clamp(b / kLiftSaturation, -1.0f, 1.0f);
  return ratio * strength * factor;
}

void ShFixedWing::MoveControlled() {
  ShAircraft::MoveControlled();
  if (!positionRB) return;
  const float ratio = SpeedRatio();
  const engine::Vector3 v = positionRB->velocity();
  positionRB->AddRelativeTorque(GetOrientInput() * ratio, engine::ForceMode::Acceleration);
  WindVane(v);
  positionRB->AddRelativeForce(
      engine::Vector3::Down() * Lift(MainT()->up(), v, ratio, liftStrength),
      engine::ForceMode::Acceleration);
}

float ShAirplane::Thrust(float strength, uint8_t mode) {
  if (mode == MoveMode::Positive) return strength;
  if (mode == MoveMode::Negative) return strength * -0.5f;
  return 0;
}

void ShAirplane::Initialize() {
  if (!wheelsParentPath.empty())
    if (engine::Transform* t = MainT()->Find(wheelsParentPath)) wheelsParent = t->gameObject();
  ShFixedWing::Initialize();
}

void ShAirplane::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                       engine::Transform* place) {
  ShFixedWing::Spawn(position, rotation, place);
  if (wheelsParent) StartRoutine(SetWheels());
}

void ShAirplane::MoveControlled() {
  ShFixedWing::MoveControlled();
  if (positionRB)
    positionRB->AddRelativeForce({0, 0, Thrust(thrustStrength, controller->mode)},
                                 engine::ForceMode::Acceleration);
}

engine::Routine ShAirplane::SetWheels() {
  while (!IsDead()) {
    const engine::Bounds world = GetWorldBounds();
    // The ray starts at the centre and is as long as the bounds are high: with a height of 4 it
    // reaches 2 below the underside.
    const bool hit =
        engine::Physics::Raycast(*gameObject()->scene(), world.center, engine::Vector3::Down(),
                                 world.size.y, MaskIndex::world)
            .has_value();
    if (wheelsParent && positionRB && wheelsParent->activeSelf() != hit) {
      // Read before the switch and written back after it, so the body's motion carries over the
      // toggle.
      const engine::Vector3 v = positionRB->velocity();
      const engine::Vector3 w = positionRB->angularVelocity();
      wheelsParent->SetActive(hit);
      positionRB->SetVelocity(v);
      positionRB->SetAngularVelocity(w);
    }
    co_await engine::WaitSeconds{kGearInterval};
  }
}

// ---- helicopters ---------------------------------------------------------------

float ShHelo::Collective(float strength, uint8_t mode) {
  if (mode == MoveMode::Positive) return strength * 1.25f;
  if (mode == MoveMode::Negative) return strength * 0.5f;
  return strength;
}

void ShHelo::Initialize() {
  if (!rotorColliderPath.empty())
    if (engine::Transform* t = MainT()->Find(rotorColliderPath))
      rotorCollider = t->gameObject()->GetComponent<engine::Collider>();
  ShAircraft::Initialize();
  // With gravity at -9.81 this is 8.81, so a level craft on neutral collective sinks at a net 1.
  // Positive gives about 11.01 and climbs; Negative gives about 4.4 and drops faster.
  collectiveStrength = -1 - gameObject()->scene()->physics().gravity().y;
}

void ShHelo::MoveControlled() {
  ShAircraft::MoveControlled();
  if (!positionRB) return;
  positionRB->AddRelativeTorque(GetOrientInput(), engine::ForceMode::Acceleration);
  positionRB->AddRelativeForce({0, Collective(collectiveStrength, controller->mode), 0},
                               engine::ForceMode::Acceleration);
  engine::Vector3 v = positionRB->velocity();
  const engine::Vector3 up = forwardT ? forwardT->up() : MainT()->up();
  // Flow along the rotor axis is removed so that climbing or sinking doesn't turn the nose: with
  // up (0, 1, 0), a velocity of (3, 5, 0) becomes (3, 0, 0).
  if (up.SqrMagnitude() > 0) {
    const engine::Vector3 n = up.Normalized();
    v = v - n * engine::Vector3::Dot(v, n);
  }
  WindVane(v);
}

}  // namespace qw
