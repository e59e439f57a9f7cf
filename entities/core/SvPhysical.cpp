/*
 * Judges client poses against the server's own body: SvTryUpdateSmooth either applies the pose or
 * answers with the server's, while CheckUpdatable feeds the pose history as the position pass asks
 * which bodies to send. Forces act on the server's body first and are then told to a human
 * controller. The activation records are built base class first, each half appending its part. For
 * movables, a contact is turned into an impact that hurts the body through Damage and, when hard
 * enough, its driver too.
 */
#include "entities/core/SvPhysical.h"

#include <cmath>

#include "engine/time/Time.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

float SceneClock() {
  // Without a scene the clock reads 0, so poses can still be stamped.
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->time : 0.0f;
}

}  // namespace

bool SvPhysical::SvTryUpdateSmooth(engine::Vector3 position, engine::Quaternion rotation) {
  double now = engine::Time::Get().time();
  if (now < lastUpdateTime + kReportGate) return false;
  // The gate is spent before the pose is judged, so a refused pose also uses it up and a client
  // gets at most one correction per 0.0875 s from here.
  lastUpdateTime = now;
  // A pose that is not a number or has no direction would poison the body.
  const float length = std::sqrt(engine::Quaternion::Dot(rotation, rotation));
  // This must come before the division below: a zero rotation would divide by zero, and a NaN
  // would slip through the distance arithmetic into the body.
  if (!position.IsFinite() || !std::isfinite(length) || length < 1e-6f) {
    SvRepositionSelf();
    return false;
  }
  rotation = {rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length};
  if (!PoseAllowed(position)) {
    SvRepositionSelf();
    return false;
  }
  // Squares are compared, and squares are added. At rest the limit is 1.5 m², about 1.22 m; at 10
  // m/s it is 100 × 0.25 + 1.5 = 26.5 m², about 5.15 m. The velocity is the server's, not one the
  // client claims.
  const float d2 = (physical->GetPosition() - position).SqrMagnitude();
  const float v2 = physical->Velocity().SqrMagnitude();
  if (d2 <= v2 * kAllowanceSeconds * kAllowanceSeconds + kAllowanceMargin) {
    physical->SetTransform(position, rotation, false);
    return true;
  }
  SvRepositionSelf();
  return false;
}

void SvPhysical::PushStateUpdate(bool hard) const {
  const float now = SceneClock();
  if (!stateBuffer.empty()) {
    // A hard update drops the old poses, leaving the new one as the whole history, so nothing can
    // rewind across the jump.
    if (hard)
      stateBuffer.clear();
    else if (stateBuffer.front().timestamp == now)
      return;
  }
  lastState =
      NetState(physical->GetPosition(), physical->GetRotation(), physical->GetStanceIndex(), now);
  stateBuffer.push_back(lastState);
  // With eight poses held, the ninth push drops the oldest from the front.
  if (stateBuffer.size() > kHistory) stateBuffer.pop_front();
}

bool SvPhysical::CheckUpdatable() const {
  // Bodies that do not sync their transform stop here and gain no history from this pass.
  if (!physical || !physical->SyncTransform()) return false;
  PushStateUpdate(false);
  return true;
}

void SvPhysical::SvForce(engine::Vector3 force) {
  physical->AddForce(force);
  ShPlayer* controller = physical->controller.Get();
  if (controller && controller->isHuman && controller->svEntity)
    controller->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::Force{force});
}

void SvPhysical::RefreshActivateArgs(MyWriter& w) {
  SvDestroyable::RefreshActivateArgs(w);
  msg::Append(
      w, msg::cl::PhysicalActivation{
             physical->Velocity(),
             physical->positionRB ? physical->positionRB->angularVelocity() : engine::Vector3{}});
}

void SvPhysical::Destroy() {
  // Bodies simulated everywhere on their own: the others learn where it ended.
  if (physical && !physical->SyncTransform())
    Send(SvSendType::LocalOthers, Channel::Reliable,
         msg::cl::Relocate{entity->ID, entity->GetPosition(), entity->GetRotation()});
  SvDestroyable::Destroy();
}

// ---- SvMovable ------------------------------------------------------------------

void SvMovable::RefreshActivateArgs(MyWriter& w) {
  SvPhysical::RefreshActivateArgs(w);
  msg::Append(w, msg::cl::MovableActivation{movable->health});
}

void SvMovable::Respawn() { GameEvents::Raise(GameSourceEvent::MovableRespawn, entity); }

void SvMovable::Damage(DamageIndex kind, float amount, ShPlayer* attacker,
                       engine::Collider* collider, engine::Vector3 source,
                       engine::Vector3 hitPoint) {
  GameEvents::Raise(GameSourceEvent::MovableDamage, entity, kind, amount, attacker, collider,
                    source, hitPoint);
}

void SvMovable::OnContact(const engine::Collision& collision) {
  if (!movable || collision.contacts.empty()) return;
  if (ShManager::IgnoreCollision(collision.collider ? collision.collider->gameObject() : nullptr))
    return;
  const engine::ContactPoint& first = collision.contacts[0];
  // Speed along the contact normal is what counts, so a scraping touch weighs little. The negated
  // test below also turns away a NaN.
  float impact = engine::Vector3::Dot(collision.relativeVelocity, first.normal);
  if (!(impact > Util::collisionDamageMinimum)) return;
  ShPlayer* attacker = nullptr;
  if (engine::Rigidbody* other = collision.rigidbody) {
    const float own = movable->positionRB ? movable->positionRB->mass() : 1;
    // A heavier partner hits harder, up to double: at own mass 1000 an impact of 12 becomes 24
    // against mass 3000 (ratio 3, capped at 2) and 6 against mass 500.
    impact *= std::min(other->mass() / own, kMassRatioCap);
    if (auto* body = other->gameObject()->GetComponent<ShPhysical>(); body && body->svEntity)
      attacker = body->svEntity->thrower.Get();
  }
  // Rounded up, so any positive product costs at least 1. With the base scalar, an impact of 21 on
  // a maxStat of 50 gives 5.25, hence 6.
  Damage(DamageIndex::Collision, std::ceil(impact * DamageScalar() * movable->maxStat), attacker,
         first.thisCollider, first.point, first.point);
  // Uses the impact after mass scaling: the driver is hurt above roughly 28.6, and an impact of 40
  // costs 14.
  if (movable->OutsideController() && impact * kDriverShare > kDriverThreshold) {
    ShPlayer* driver = movable->controller.Get();
    if (!driver->isHuman) GameEvents::Raise(GameSourceEvent::PlayerAlert, driver);
    if (driver->svEntity)
      driver->svEntity->Damage(DamageIndex::Random, impact * kDriverShare, nullptr, nullptr, {},
                               {});
  }
}

}  // namespace qw
