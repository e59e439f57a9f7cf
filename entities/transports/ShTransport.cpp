/*
 * Holds the driving, ownership and setup rules that transports share on server and client.
 * PreInitialize links the two role halves, Initialize builds the wheels and the steering range,
 * and Spawn starts the server's watch routines. Move records the forward speed, which
 * MoveControlled weighs against the current speed limit to choose a steering angle. Either half
 * may be absent, so its pointer is tested before use.
 */
#include "entities/transports/ShTransport.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/SvTransport.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/EntityParameters.h"
#include "world/ShManager.h"

namespace qw {

ShTransport::ShTransport() {
  waterDrag = 2;
  maxStat = 20;
}

float ShTransport::MinSteeringAngle(float maxSteering, float topSpeed) {
  if (!(topSpeed > 0)) return maxSteering;
  // Up to kLockSpeed the full lock is kept; beyond it the angle shrinks in inverse proportion, so
  // a top speed of twice kLockSpeed leaves half of maxSteering.
  return std::min(maxSteering, maxSteering * kLockSpeed / topSpeed);
}

float ShTransport::SpeedLimit(float topSpeed, float throttle, uint8_t mode) {
  // Reverse gets a negative limit at half speed: a top speed of 40 gives -20 before the mode's
  // factor. Zero throttle counts as forward.
  float limit = throttle < 0 ? topSpeed * -0.5f : topSpeed;
  if (mode == MoveMode::Positive)
    limit *= Util::fastInput;
  else if (mode == MoveMode::Negative)
    limit *= Util::slowInput;
  return limit;
}

float ShTransport::SteeringAngle(float steering, float velocity, float limit, float maxSteering,
                                 float minSteering) {
  // A limit of 0 (no top speed) would make the fraction NaN.
  const float f = limit != 0 ? std::clamp(velocity / limit, 0.0f, 1.0f) : 0.0f;
  // In reverse, velocity and limit are both negative, so the fraction still comes out positive;
  // rolling against the throttle clamps to 0 and keeps full lock. With angles 30 and 10, velocity
  // 10 and limit 20, f is 0.5 and full steering gives -20.
  return -(steering * (maxSteering + (minSteering - maxSteering) * f));
}

void ShTransport::SetSteeringAngle(float angle) {
  // A negative steeringCount is raised to 0 before the cast, which would otherwise turn it into a
  // huge count. The leading wheels steer, so wheelSettings has to list the steered ones first.
  const size_t n = std::min(wheels.size(), static_cast<size_t>(std::max(steeringCount, 0)));
  for (size_t i = 0; i < n; ++i) wheels[i]->steerAngle = angle;
}

engine::Vector3 ShTransport::GetOrientInput() const {
  if (!controller) return {};
  engine::Vector3 in = controller->input;
  if (controller->isHuman && !controller->pointing) {
    // The nose direction seen from the view has no x or y part when the player looks along it, so
    // the correction fades out as the craft lines up. Clamping before the scale keeps each axis
    // within orientStrength.
    const engine::Vector3 v = controller->ViewT()->InverseTransformDirection(MainT()->forward());
    in.x = std::clamp(in.x + kOrientLookGain * v.y, -1.0f, 1.0f);
    in.y = std::clamp(in.y - kOrientLookGain * v.x, -1.0f, 1.0f);
    in.z = std::clamp(in.z + kOrientLookGain * v.x, -1.0f, 1.0f);
  }
  return engine::Vector3::Scale(in, orientStrength);
}

ShPlayer* ShTransport::Owner() const { return owner.Get(); }

bool ShTransport::IsAbandoned() const { return !controller && !Owner() && IsOutside(); }

bool ShTransport::GetSuitableGarage(const ShPlayer& player, ShEntity*& apartment,
                                    ApartmentPlace*& place) const {
  // Cleared before any test, so both outputs are null whenever the result is false.
  apartment = nullptr;
  place = nullptr;
  if (!IsOutside()) return false;
  const engine::Vector3 at = MainT()->position();
  // The owned apartments are kept by address; of the garages in reach the
  // one with the lowest ID is taken, so the choice is the same every run.
  for (const auto& [entity, copy] : player.ownedApartments) {
    if (!entity || !entity->IsGarage()) continue;
    if ((entity->MainT()->position() - at).SqrMagnitude() > kGarageRangeSqr) continue;
    if (apartment && apartment->ID <= entity->ID) continue;
    apartment = entity;
    place = copy;
  }
  return apartment != nullptr;
}

bool ShTransport::IsAccessible(const ShPlayer* attempter, bool checkOwner) const {
  if (!ShMovable::IsAccessible(attempter, checkOwner)) return false;
  if (!checkOwner || state == EntityState::Unlocked) return true;
  const ShPlayer* o = Owner();
  // The test on o matters: without it, a null attempter would match a transport that has no owner
  // and get into a locked one.
  return o && attempter == o;
}

void ShTransport::Mounted(ShPlayer* occupant, int seatIndex) {
  ShMovable::Mounted(occupant, seatIndex);
  if (!ShManager::isServer && clTransport && seatIndex == 0 && occupant) clTransport->TurnOn();
}

void ShTransport::Move() {
  ShMovable::Move();
  if (positionRB) forwardVelocity = MainT()->InverseTransformDirection(positionRB->velocity()).z;
}

void ShTransport::MoveControlled() {
  // Aircraft are left out because their own MoveControlled adds this torque, scaled by speed on
  // winged ones; here it only lets other transports turn in the air.
  if (!Grounded() && !IsAircraft() && positionRB)
    positionRB->AddRelativeTorque(GetOrientInput(), engine::ForceMode::Acceleration);
  const float throttle = controller->input.x;
  absoluteInput = std::abs(throttle);
  // Must be set before the steering angle below, which takes it as its reference speed.
  speedLimit = SpeedLimit(maxSpeed, throttle, controller->mode);
  SetSteeringAngle(SteeringAngle(controller->input.z, forwardVelocity, speedLimit, maxSteeringAngle,
                                 minSteeringAngle));
}

std::unique_ptr<qw::Parameters> ShTransport::Parameters() const {
  auto record = std::make_unique<TransportParameters>(*Go());
  if (svEntity) record->data = svEntity->data;
  record->CaptureState(state);
  return record;
}

void ShTransport::ApplyParameters(const qw::Parameters& record, MapScene& scene) {
  ShMovable::ApplyParameters(record, scene);
  // A record of another type leaves the state as it was.
  if (const auto* r = dynamic_cast<const TransportParameters*>(&record)) state = r->AppliedState();
}

void ShTransport::Restore(engine::Vector3 position, engine::Quaternion rotation,
                          engine::Transform* place) {
  if (!ShManager::isServer && clTransport)
    if (TransportClientService* s = dynamic_cast<TransportClientService*>(clTransport->clManager)) {
      // Particles still alive would otherwise go on showing the old damage on the restored
      // vehicle. The handle yields null when no effect is attached.
      if (engine::GameObject* smoke = clTransport->smokeObject.Get()) s->ClearEffect(smoke);
      if (engine::GameObject* fire = clTransport->fireObject.Get()) s->ClearEffect(fire);
    }
  ShMovable::Restore(position, rotation, place);
}

void ShTransport::DestroyExtras() {
  if (clTransport) {
    if (clTransport->lightsObject) gameObject()->scene()->Destroy(clTransport->lightsObject);
    clTransport->lightsObject = nullptr;
    if (clTransport->engineTransform)
      gameObject()->scene()->Destroy(clTransport->engineTransform->gameObject());
    clTransport->engineTransform = nullptr;
  }
  ShMovable::DestroyExtras();
}

void ShTransport::Destroy() {
  // The owner's set holds this transport by address, so the entry has to go while Owner() still
  // resolves; after the reset it could no longer be found.
  if (ShPlayer* o = Owner()) o->ownedTransports.erase(this);
  owner.Reset();
  ShMovable::Destroy();
}

void ShTransport::PreInitialize(int32_t id, ShManager* sharedManager,
                                engine::Component* roleManager) {
  ShMovable::PreInitialize(id, sharedManager, roleManager);
  svTransport = dynamic_cast<SvTransport*>(svEntity);
  if (svTransport) svTransport->transport = this;
  clTransport = dynamic_cast<ClTransport*>(clEntity);
  if (clTransport) clTransport->transport = this;
}

void ShTransport::BuildWheels() {
  // Emptied first so that a repeated Initialize doesn't list the wheels twice.
  wheels.clear();
  for (const TransportWheel& w : wheelSettings) {
    engine::Transform* t = w.wheel.empty() ? nullptr : MainT()->Find(w.wheel);
    // A setting without a matching object is skipped, so wheels can be shorter than wheelSettings
    // and their indexes needn't agree.
    if (!t) {
      engine::Log::Warn("[SM] {0} has no wheel object \"{1}\"", Go()->name(), w.wheel);
      continue;
    }
    auto* c = t->gameObject()->GetComponent<engine::WheelCollider>();
    if (!c) c = t->gameObject()->AddComponent<engine::WheelCollider>();
    c->radius = w.radius;
    c->suspensionDistance = w.suspensionDistance;
    c->suspensionSpring.spring = w.spring;
    c->suspensionSpring.damper = w.damper;
    c->mass = w.mass;
    // Starting friction is that of untagged ground; if the manager has no such entry, the collider
    // keeps its own curve.
    if (manager) {
      if (auto it = manager->forwardFriction.find("Untagged"); it != manager->forwardFriction.end())
        c->forwardFriction = it->second;
      if (auto it = manager->sidewaysFriction.find("Untagged");
          it != manager->sidewaysFriction.end())
        c->sidewaysFriction = it->second;
    }
    wheels.push_back(c);
  }
}

void ShTransport::Initialize() {
  BuildWheels();
  minSteeringAngle = MinSteeringAngle(maxSteeringAngle, maxSpeed);
  ShMovable::Initialize();
}

void ShTransport::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                        engine::Transform* place) {
  ShMovable::Spawn(position, rotation, place);
  if (!ShManager::isServer || !svTransport) return;
  svTransport->StartRoutine(svTransport->AbandonedCheck());
  svTransport->StartRoutine(svTransport->CheckHazardDamage());
  // Covers an ownerless transport whose state has moved away from its initial one, for instance
  // through ApplyParameters. It comes after the base Spawn and on the server only.
  if (!Owner() && state != svTransport->initialState) svTransport->SvSetTransportOwner(nullptr);
}

}  // namespace qw
