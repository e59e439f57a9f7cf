/*
 * Runs the server's side of vehicles: ownership and lock state, parking, respawn of abandoned
 * ones, hazard damage, and driving by computer. Driving takes a waypoint, compares it with the
 * vehicle's pose and passes throttle and steering to the driver's player, so a computer driver
 * acts through the same input a control step reads. Initialisation stores the starting state, the
 * hazard damage and the front and rear offsets that parking, ray casts and waypoint checks rely
 * on. Long-running checks are routines that sleep between passes and look at the vehicle afresh on
 * waking. Changes of lock state and siren are sent to clients as they happen, and are also written
 * into the activation data.
 */
#include "entities/transports/SvTransport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ShAircraft.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/ConstantSets.h"
#include "foundation/UtilMath.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientTransport.h"
#include "world/PlaceEntity.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

double Now() { return engine::Time::Get().time(); }

}  // namespace

// ---- ownership and state -------------------------------------------------------

void SvTransport::SvSetTransportOwner(ShPlayer* buyer) {
  // A buyer gets the vehicle locked; null puts the lock state back to the one stored at
  // initialisation. Either way the new state is sent out at the end.
  if (buyer) {
    // A plugin may hand over an owned vehicle: the old owner loses it first.
    if (ShPlayer* previous = transport->Owner(); previous && previous != buyer)
      previous->ownedTransports.erase(transport);
    buyer->ownedTransports.insert(transport);
    transport->owner = buyer;
    if (buyer->svEntity)
      buyer->svEntity->Send(SvSendType::Self, Channel::Reliable,
                            msg::cl::TransportOwner{entity->ID});
    transport->state = EntityState::Locked;
  } else {
    transport->state = initialState;
  }
  SendTransportState();
}

void SvTransport::SendTransportState() {
  Send(SvSendType::LocalOthers, Channel::Reliable,
       msg::cl::TransportState{entity->ID, static_cast<uint8_t>(transport->state)});
}

bool SvTransport::TryParking(const PlaceEntity& otherDoor) {
  engine::Transform* spawnPoint = otherDoor.SpawnPointT();
  const auto* door = dynamic_cast<const ShEntity*>(&otherDoor);
  // The door must be an entity as well, because its parent becomes the vehicle's new place.
  if (!spawnPoint || !door) return false;
  // Puts the rear end 2 m in front of the spawn point. With a length of 5 and a bounds centre at z
  // 0.3, rearOffset.z is 2.2, the origin lands at 4.2 and the rear at 2.
  const engine::Vector3 position =
      spawnPoint->TransformPoint(rearOffset + engine::Vector3::Forward() * 2);
  const engine::Quaternion rotation = spawnPoint->rotation();
  // Tested before anything moves, so a refused spot leaves the vehicle where it stands.
  if (!transport->CanSpawn(position, rotation)) return false;
  SvRelocate(position, rotation, door->GetParent());
  return true;
}

// ---- periodic checks -------------------------------------------------------------

engine::Routine SvTransport::AbandonedCheck() {
  bool timeStarted = false;
  double respawnTime = 0;
  while (true) {
    co_await engine::WaitSeconds{kAbandonInterval};
    const bool abandoned = transport->IsAbandoned();
    // The first abandoned pass only starts the clock, and one pass that finds the vehicle in use
    // resets it, so the delay has to run through without a break.
    if (!timeStarted) {
      if (abandoned) {
        timeStarted = true;
        respawnTime = Now() + kAbandonDelay;
      }
    } else if (!abandoned) {
      timeStarted = false;
    } else if (Now() > respawnTime &&
               (randomSpawn ||
                (entity->GetPosition() - originalPosition).SqrMagnitude() > kAbandonRangeSqr)) {
      timeStarted = false;
      Respawn();
    }
  }
}

engine::Routine SvTransport::CheckHazardDamage() {
  while (true) {
    co_await engine::WaitSeconds{kHazardInterval};
    if (transport->IsDead()) co_return;
    // Lying tilted is not enough: there must also have been a recent contact, so a vehicle rolling
    // over in the air takes no damage. Water counts on its own, except for boats.
    const bool wrecked =
        Now() - collisionTime < kContactWindow && transport->MainT()->up().y < kUprightLimit;
    if (wrecked || (transport->isUnderwater && !IsBoat()))
      Damage(DamageIndex::Null, hazardDamage, nullptr, nullptr, {}, {});
  }
}

void SvTransport::OnCollisionStay(const engine::Collision& collision) {
  if (ShManager::IgnoreCollision(collision.collider ? collision.collider->gameObject() : nullptr))
    return;
  // CheckHazardDamage compares this time with its contact window; ignored objects must not refresh
  // it.
  collisionTime = Now();
}

// ---- life ------------------------------------------------------------------------

void SvTransport::Initialize() {
  // Read before anything can lock or sell the vehicle, since SvSetTransportOwner goes back to this
  // value.
  initialState = transport->state;
  // A quarter of maxStat for each hazard pass; a helicopter's rotor strike deals the same amount.
  hazardDamage = transport->maxStat * 0.25f;
  const engine::Bounds& b = transport->bounds;
  const engine::Vector3 extents = b.size * 0.5f;
  // With a length of 5 and a bounds centre at z 0.3, the front lies at 2.8 and the rear distance
  // is 2.2. The front point is raised by 2, and the forward ray casts start there.
  frontOffset = {0, 2, b.center.z + extents.z};
  rearOffset = {0, 0, extents.z - b.center.z};
  SvMovable::Initialize();
}

void SvTransport::Disappear() {
  const double age = engine::Time::Get().unscaledTime() - entity->spawnTime;
  // A vehicle with a fixed spawn goes without a blast while it is young: with a respawn time of 30
  // that is up to 61 seconds. The age is taken in unscaled time.
  if (!randomSpawn && age <= 2 * RespawnTime() + 1) return;
  Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::Explode{entity->ID});
  ExplosionDamage(kExplosionRange, kExplosionDamage, thrower.Get());
  SpawnFire();
}

void SvTransport::Despawn(bool removeSectors) {
  ShPlayer* driver = transport->controller.Get();
  // A computer driver is taken out of the seat and respawned before the vehicle goes. Human
  // drivers are not handled here.
  if (driver && !driver->isHuman && driver->svEntity) {
    if (driver->svEntity->playerService) driver->svEntity->playerService->SvDismount();
    driver->svEntity->Respawn();
  }
  SvMovable::Despawn(removeSectors);
}

void SvTransport::RefreshActivateArgs(MyWriter& w) {
  // The base data comes first and derived kinds append theirs behind it, so the reader has to take
  // the parts in the same order.
  SvMovable::RefreshActivateArgs(w);
  msg::Append(w, msg::cl::TransportActivation{static_cast<uint8_t>(transport->state)});
}

// ---- computer driving ------------------------------------------------------------

float SvTransport::WaypointRangeSqr() const {
  // The front end plus a fifth of a second at top speed: 2.8 + 20 × 0.2 = 6.8, returned as about
  // 46. Compare it with squared distances.
  const float reach = frontOffset.z + transport->maxSpeed * 0.2f;
  return reach * reach;
}

engine::Vector3 SvTransport::DriveInput(engine::Vector3 f, engine::Vector3 d, float speedLimit,
                                        float forwardVelocity, float maxSteeringAngle,
                                        std::optional<float> blockedAt) {
  const float lengths = f.Magnitude() * d.Magnitude();
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A target on
  // top of the vehicle counts as straight ahead.
  const float angle =
      lengths < 1e-15f
          ? 0.0f
          : std::acos(std::clamp(engine::Vector3::Dot(f, d) / lengths, -1.0f, 1.0f)) * 180 / kPi;
  // Positive when the target lies to the right: forward along z and a target along x give 1.
  const float side = f.z * d.x - f.x * d.z;
  const float limit = std::abs(speedLimit);
  float target, steer;
  // A target behind is reached by reversing at full lock. The steer sign is opposite to the
  // forward case because the nose swings the other way when backing.
  if (angle >= 90) {
    target = -limit;
    steer = side >= 0 ? maxSteeringAngle : -maxSteeringAngle;
  } else {
    // With followDistance 5 and brakeDistance 20, an obstacle at 15 allows half speed, one at 5
    // none, and a nearer one makes the vehicle back off. On a clear road a 45 degree turn halves
    // the speed, and the share does not drop below a quarter.
    const float g =
        blockedAt ? (*blockedAt - followDistance) / brakeDistance : 1 - std::min(angle / 90, 0.75f);
    target = limit * g;
    steer = side >= 0 ? -angle : angle;
  }
  // Half the speed gap, so 2 m/s too slow is already full throttle and too fast gives a negative
  // one.
  const float throttle = std::clamp((target - forwardVelocity) * 0.5f, -1.0f, 1.0f);
  // Full steering is reached at a third of the lock: with 45 degrees, an angle of 6 gives 0.4 and
  // 15 or more gives 1.
  const float steering =
      maxSteeringAngle != 0 ? std::clamp(steer * 3 / maxSteeringAngle, -1.0f, 1.0f) : 0.0f;
  return {throttle, 0, steering};
}

void SvTransport::MoveTo(engine::Vector3 next) {
  ShPlayer* driver = transport->controller.Get();
  if (!driver) return;
  engine::RaycastHit hit;
  std::optional<float> blockedAt;
  // The hit is filled in even when the way counts as free, so its distance is used only on a true
  // result.
  if (IsBlocked(hit)) blockedAt = hit.distance;
  const engine::Vector3 in = DriveInput(
      transport->MainT()->forward(), next - transport->GetPosition(), transport->speedLimit,
      transport->forwardVelocity, transport->maxSteeringAngle, blockedAt);
  driver->TrySetInput(in.x, in.y, in.z);
}

bool SvTransport::IsBlocked(engine::RaycastHit& out) {
  ShPlayer* driver = transport->controller.Get();
  if (!driver) return false;
  engine::Transform* t = transport->MainT();
  const engine::Vector3 from = t->TransformPoint(frontOffset);
  // The ray starts at the vehicle's nose but follows the driver's view, so it can look into a
  // turn.
  auto hit = engine::Physics::Raycast(*gameObject()->scene(), from, driver->ViewT()->forward(),
                                      brakeDistance, MaskIndex::entityJunction);
  if (!hit || !hit->collider) return false;
  out = *hit;
  engine::GameObject* o = hit->collider->gameObject();
  const engine::Vector3 f = t->forward();
  if (o->CompareTag("Intersection")) {
    SceneManager* sm = SceneManager::Current();
    // A heading more than 60 degrees off the world z axis picks Z, the rest pick X. Without a
    // scene manager the intersection counts as open.
    const auto direction = std::abs(engine::Vector3::Dot(f, engine::Vector3::Forward())) < 0.5f
                               ? SceneManager::PlaneDirection::Z
                               : SceneManager::PlaneDirection::X;
    return sm && sm->IsIntersectionBlocked(direction);
  }
  if (o->CompareTag("Junction")) {
    engine::Transform* j = o->transform();
    // Applies to vehicles heading against the junction's forward axis, within 60 degrees of
    // opposite; others pass without a traffic check.
    return engine::Vector3::Dot(f, j->forward()) <= -0.5f && HasTraffic(*j);
  }
  if (auto* other = o->GetComponentInParent<ShTransport>(); other && other != transport) {
    if (!other->controller) {
      // Nobody will move it: the plugins put it back.
      if (other->svEntity) other->svEntity->Respawn();
      return false;
    }
  }
  return true;
}

bool SvTransport::HasTraffic(const engine::Transform& j) {
  const engine::Scene& scene = *j.gameObject()->scene();
  // Two rays on either side of the junction's centre look in opposite directions, and one hit is
  // enough to count as traffic.
  if (engine::Physics::Raycast(scene, j.TransformPoint({-7, 2, 7}), j.right(), trafficRange,
                               MaskIndex::physical))
    return true;
  return engine::Physics::Raycast(scene, j.TransformPoint({-7, 2, -7}), j.right() * -1.0f,
                                  trafficRange, MaskIndex::physical)
      .has_value();
}

// ---- emergency vehicles -----------------------------------------------------------

void SvEmergencyVehicle::Initialize() { SvVehicle::Initialize(); }

void SvEmergencyVehicle::RefreshActivateArgs(MyWriter& w) {
  SvVehicle::RefreshActivateArgs(w);
  msg::Append(w, msg::cl::EmergencyVehicleActivation{emergencyVehicle->siren});
}

bool SvEmergencyVehicle::SvSetSiren(bool setting) {
  // Setting the current value again changes nothing, sends nothing and starts no further ClearPath
  // routine.
  if (!emergencyVehicle || emergencyVehicle->siren == setting) return false;
  emergencyVehicle->siren = setting;
  Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::SetSiren{entity->ID, setting});
  // The flag has to be set by now, because the routine tests it before its first pass.
  if (setting) StartRoutine(ClearPath());
  return true;
}

engine::Routine SvEmergencyVehicle::ClearPath() {
  while (emergencyVehicle->siren) {
    // Without a driver the loop keeps waiting, so clearing resumes when someone takes the wheel
    // with the siren still on.
    if (emergencyVehicle->controller) {
      engine::Transform* t = emergencyVehicle->MainT();
      auto hit = engine::Physics::Raycast(*gameObject()->scene(), t->TransformPoint(frontOffset),
                                          t->forward(), kClearRange, MaskIndex::physical);
      ShTransport* other = hit && hit->collider
                               ? hit->collider->gameObject()->GetComponentInParent<ShTransport>()
                               : nullptr;
      ShPlayer* driver = other ? other->controller.Get() : nullptr;
      ServerPlayerService* s = driver && !driver->isHuman && driver->svEntity
                                   ? driver->svEntity->playerService
                                   : nullptr;
      // Only computer drivers with no target are asked to pull over. Skipping those already doing
      // so keeps the state from being set again at each pass.
      if (s && !s->TargetEntity() && s->CurrentState() != static_cast<int>(StateIndex::PullOver))
        s->SetState(static_cast<int>(StateIndex::PullOver));
    }
    co_await engine::WaitSeconds{kClearInterval};
  }
}

// ---- aircraft ------------------------------------------------------------------------

void SvAircraft::Initialize() {
  // Null when the entity is not an aircraft; MoveTo then gives no input.
  aircraft = dynamic_cast<ShAircraft*>(entity);
  SvTransport::Initialize();
}

engine::Vector3 SvAircraft::PilotInput(engine::Vector3 q, float roll, float pitch) {
  float targetRoll, targetPitch;
  // q is the target in the aircraft's own frame, so the wanted bank and pitch follow from its
  // direction. A target to the right asks for negative roll, one above for negative pitch.
  if (q.z >= 0) {
    targetRoll = std::clamp(-std::atan2(q.x, q.z), -rollLimit, rollLimit);
    targetPitch = std::clamp(-std::atan2(q.y, q.z), -pitchLimit, pitchLimit);
  } else {
    // A target behind gets the full bank toward its side and the full pitch, since its angles
    // would say little about how to turn round.
    targetRoll = q.x >= 0 ? -rollLimit : rollLimit;
    targetPitch = -pitchLimit;
  }
  const float e = targetRoll - roll;
  const float d = std::abs(e);
  const float rollInput = std::clamp(turnStrength * e, -1.0f, 1.0f);
  // Pitch fades as the roll error nears 90 degrees, so the aircraft banks first and pulls after.
  // With no error the factor is about 1.57.
  const float pitchInput =
      std::clamp((targetPitch - pitch) * turnStrength * std::abs(kPi / 2 - d), -1.0f, 1.0f);
  // Yaw runs opposite in sign to roll: with turnStrength 2 and a roll error of -0.3, roll is -0.6
  // and yaw 0.6.
  return {pitchInput, -rollInput, rollInput};
}

void SvAircraft::MoveTo(engine::Vector3 next) {
  ShPlayer* pilot = transport->controller.Get();
  if (!pilot || !aircraft) return;
  // Position, roll and pitch must come from the same transform, or the wanted and actual angles
  // would not match.
  engine::Transform* f = aircraft->forwardT ? aircraft->forwardT : aircraft->MainT();
  const engine::Quaternion r = f->rotation();
  const engine::Vector3 in =
      PilotInput(f->InverseTransformPoint(next), Util::Roll(r), Util::Pitch(r));
  pilot->TrySetInput(in.x, in.y, in.z);
}

void SvAirplane::MoveTo(engine::Vector3 next) {
  ShPlayer* pilot = transport->controller.Get();
  if (!pilot) return;
  // A slow airplane stays in the positive mode even when the waypoint is lower: with a top speed
  // of 80, that holds below 60.
  const bool climb = next.y >= transport->GetPosition().y ||
                     transport->forwardVelocity < 0.75f * transport->maxSpeed;
  if (pilot->svEntity && pilot->svEntity->playerService)
    pilot->svEntity->playerService->SvUpdateMode(climb ? MoveMode::Positive : MoveMode::Normal);
  SvFixedWing::MoveTo(next);
}

void SvHelo::Initialize() {
  helo = dynamic_cast<ShHelo*>(entity);
  SvAircraft::Initialize();
}

void SvHelo::MoveTo(engine::Vector3 next) {
  ShPlayer* pilot = transport->controller.Get();
  if (!pilot) return;
  // Height alone picks the mode here, and a waypoint at the same level counts as a climb.
  if (pilot->svEntity && pilot->svEntity->playerService)
    pilot->svEntity->playerService->SvUpdateMode(
        next.y >= transport->GetPosition().y ? MoveMode::Positive : MoveMode::Normal);
  SvAircraft::MoveTo(next);
}

void SvHelo::OnContact(const engine::Collision& collision) {
  if (ShManager::IgnoreCollision(collision.collider ? collision.collider->gameObject() : nullptr))
    return;
  SvAircraft::OnContact(collision);
  ShPlayer* pilot = transport->controller.Get();
  if (!pilot || !helo || collision.contacts.empty() || !collision.collider) return;
  const engine::ContactPoint& first = collision.contacts[0];
  // Only the first contact is looked at. Contacts with other parts of the body end with the base
  // handling.
  if (first.thisCollider != helo->rotorCollider) return;
  auto* target = collision.collider->gameObject()->GetComponentInParent<ShDestroyable>();
  if (!target || !target->svEntity) return;
  // The pilot is passed as the one who caused the damage, which is why a rotor without a pilot
  // deals none here.
  target->svEntity->Damage(DamageIndex::Collision, hazardDamage, pilot, collision.collider,
                           transport->GetPosition(), first.point);
}

void SvParachute::OnContact(const engine::Collision& collision) {
  if (ShManager::IgnoreCollision(collision.collider ? collision.collider->gameObject() : nullptr))
    return;
  SvFixedWing::OnContact(collision);
  // Comes last, because the base handling still needs the entity.
  if (entity && entity->isWorldEntity) entity->Destroy();
}

void SvParachute::Update() {
  if (!transport || !transport->isWorldEntity) return;
  // A parachute in the world is removed once it is in water or nobody is using it.
  if (transport->isUnderwater || !transport->controller) transport->Destroy();
}

}  // namespace qw
