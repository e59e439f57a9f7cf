/*
 * Moves bodies by the server's reports and plays their collision sounds. Each report shifts
 * latestState into previousState and sets velocities that should close the gap by the next report.
 * Resetter watches the timestamp of latestState and snaps the body there when reports stop.
 * ClMovable adds health on top, read last from the activation record.
 */
#include "entities/core/ClPhysical.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/Collider.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

// Reads 0 while there is no scene manager.
float SceneClock() {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->time : 0.0f;
}

}  // namespace

std::optional<float> ClPhysical::CollisionVolume(float impact) {
  // The negated comparison also turns away a NaN impact. Only impacts strictly above the threshold
  // go on, which keeps the divisor below positive.
  if (!(impact > Util::collisionDamageMinimum)) return std::nullopt;
  return std::max(
      0.1f, std::min(1.0f, Util::collisionDamageMinimum / (impact - Util::collisionDamageMinimum)));
}

// The check for empty contacts guards the read of contacts[0] further down.
void ClPhysical::OnContact(const engine::Collision& collision) {
  const engine::AudioSource* source = collisionSource.Get();
  if (!source || collisionClips.empty() || collision.contacts.empty()) return;
  if (ShManager::IgnoreCollision(collision.collider ? collision.collider->gameObject() : nullptr))
    return;
  // Only the speed along the normal counts: a relative velocity of (3, 10, 0) against the normal
  // (0, 1, 0) gives 10, and a pure slide gives 0.
  const std::optional<float> volume = CollisionVolume(
      engine::Vector3::Dot(collision.relativeVelocity, collision.contacts[0].normal));
  ItemClientService* s = ItemClientService::Current();
  if (!volume || !s) return;
  const int pick = Util::RandomRange(0, static_cast<int>(collisionClips.size()));
  s->PlayClip(*source, collisionClips[static_cast<size_t>(pick)], *volume);
}

// The cast must come first, as the sound lookup and the collider loop both need the physical body.
// A source that is already set is kept.
void ClPhysical::Initialize() {
  physical = dynamic_cast<ShPhysical*>(entity);
  if (physical && !collisionSource)
    collisionSource = ItemClientService::FindSound(physical->MainT(), collisionSourcePath);
  // Bodies every side simulates on its own collide nowhere on a client.
  if (physical && !physical->SyncTransform())
    for (engine::Collider* c : physical->colliders) c->SetEnabled(false);
  ClDestroyable::Initialize();
}

// Call only after Initialize has found the physical body. The timestamp taken here is what
// Resetter measures silence from.
void ClPhysical::UpdateLatestState(engine::Vector3 position, engine::Quaternion rotation) {
  previousState = latestState;
  latestState = NetState(position, rotation, physical->GetStanceIndex(), SceneClock());
  SetVelocities();
}

void ClPhysical::SetVelocities() {
  if (!physical || !physical->positionRB) return;
  engine::Rigidbody* rb = physical->positionRB;
  // The gap times the send rate is the speed that closes it in one interval. At 10 sends a second,
  // a gap of 0.5 gives a speed of 5, which covers it in 0.1 s.
  const engine::Vector3 v = (latestState.position - physical->GetPosition()) * Util::sendRate;
  // A gap too large for a usable velocity is jumped instead. The rotation below is still steered.
  if (v.SqrMagnitude() > Util::maxFloatSqr)
    physical->SetPosition(latestState.position);
  else
    rb->SetVelocity(v);

  // The turn that leads from the current rotation to the reported one, in world space.
  const engine::Quaternion q =
      latestState.rotation * engine::Quaternion::Inverse(physical->GetRotation());
  // On a match the angular velocity stays as it was.
  if (engine::Quaternion::Dot(q, Util::badRotation) > 0.999999f) return;
  // Axis and angle; the angle wrapped into (-180, 180] degrees.
  const float w = std::clamp(q.w, -1.0f, 1.0f);
  // The clamp above matters because rounding can push w just past 1, where acos gives NaN. With w
  // = -0.7071 the angle is 270 degrees, which the wrap below turns into -90, the short way round.
  float angle = 2 * std::acos(w) * 180 / std::numbers::pi_v<float>;
  // This is the sine of half the angle. Near zero there is hardly any turn, so a fixed axis stands
  // in and the division by almost nothing is avoided.
  const float s = std::sqrt(std::max(0.0f, 1 - w * w));
  engine::Vector3 axis =
      s > 1e-6f ? engine::Vector3{q.x / s, q.y / s, q.z / s} : engine::Vector3{1, 0, 0};
  if (angle > 180) angle -= 360;
  rb->SetAngularVelocity(axis * (angle * std::numbers::pi_v<float> / 180) * Util::sendRate);
}

// Equal states leave no difference between them, and the fresh timestamp restarts the staleness
// count.
void ClPhysical::ForceLatestState() {
  if (!physical) return;
  latestState = NetState(physical->GetPosition(), physical->GetRotation(),
                         physical->GetStanceIndex(), SceneClock());
  previousState = latestState;
}

// Waits before its first check and then loops without end. A body controlled by this client's own
// player is left alone. With the last report at 12.0 s, a check at 12.2 does nothing and one at
// 12.3 snaps the body.
engine::Routine ClPhysical::Resetter() {
  while (true) {
    co_await engine::WaitSeconds{kResetInterval};
    if (!physical) continue;
    const ShPlayer* c = physical->controller.Get();
    const bool local = c && c->IsClientMain();
    if (!local && SceneClock() - latestState.timestamp > kStaleAfter)
      physical->SetTransform(latestState.position, latestState.rotation, true);
  }
}

// ClCollision gets the new position while the body still stands at the old one.
void ClPhysical::ClRelocate(engine::Vector3 position, engine::Quaternion rotation) {
  ClCollision(position);
  if (physical) physical->SetTransform(position, rotation, true);
}

bool ClPhysical::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClMountable::ClActivateEntity(r, place)) return false;
  msg::cl::PhysicalActivation m;
  // Read even when there is no physical body, so that a derived class finds its own record next in
  // the reader.
  msg::Read(r, m);
  if (!physical) return true;
  physical->SetVelocity(m.velocity);
  physical->SetAngularVelocity(m.angularVelocity);
  // Bodies this client runs itself, or whose transform isn't synced, get no reports to fall back
  // on.
  if (!physical->IsClientMain() && physical->SyncTransform()) StartRoutine(Resetter());
  return true;
}

// ---- ClMovable ------------------------------------------------------------------

void ClMovable::Initialize() {
  movable = dynamic_cast<ShMovable*>(entity);
  ClPhysical::Initialize();
}

bool ClMovable::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClPhysical::ClActivateEntity(r, place)) return false;
  msg::cl::MovableActivation m;
  msg::Read(r, m);
  ClUpdateHealth(m.health, true);
  return true;
}

// Null when the client manager is unset or doesn't implement the interface, so callers check it.
MovableClientService* ClMovable::Service() const {
  return dynamic_cast<MovableClientService*>(clManager);
}

// The damage marker is started before the death check, so a killing hit shows one too.
void ClMovable::ClUpdateHealth(float health, bool activate, float hitAngle) {
  if (!movable) return;
  MovableClientService* service = Service();
  if (!activate && hitAngle != 0 && service && movable->controller &&
      movable->controller == service->WatchedPlayer())
    service->StartDamageMarker(hitAngle);
  // An activation with no health left runs ShDie even on a copy already marked dead. This path
  // returns early, so neither the health field nor the mount's HUD line is updated here.
  if (health <= 0 && (activate || !movable->IsDead())) {
    movable->ShDie(nullptr);
    return;
  }
  movable->health = health;
  if (ShPlayer* local = service ? service->LocalPlayer() : nullptr;
      local && local->GetMount() == static_cast<ShMountable*>(movable))
    service->UpdateMountHealth();
}

}  // namespace qw
