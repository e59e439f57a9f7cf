/*
 * Drives thrown objects from launch to their end on server and client. On the server, contacts and
 * trigger entries are filtered and then destroy the object, and the harm of grenades and
 * explosives is done inside Destroy, so whatever ends them sets them off. The armed flag on the
 * shared half decides whether there is a blast and whether the client shows one; it travels in the
 * activation record and in the disarm message. Clients only play effects and send requests.
 */
#include "entities/thrown/Thrown.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientWeapons.h"
#include "foundation/messages/ToServerWeapons.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

double Now() { return engine::Time::Get().time(); }

template <class T>
T* InParents(engine::Collider* collider) {
  return collider ? collider->gameObject()->GetComponentInParent<T>() : nullptr;
}

// A transport anywhere among the collider's parents (a rider's collider
// has its vehicle above it).
bool InTransport(engine::Collider* collider) {
  for (engine::Transform* t = collider ? collider->transform() : nullptr; t; t = t->parent())
    if (auto* m = t->GetComponent<ShMountable>(); m && m->IsTransport()) return true;
  return false;
}

// A missing collider is not ignored here, so callers still have to cope with null; the parent
// searches do so by finding nothing.
bool Ignored(engine::Collider* collider) {
  return collider && ShManager::IgnoreCollision(collider->gameObject());
}

}  // namespace

// ---- shared ----

void ShExplosion::Disarm() {
  // With armed cleared, a later Destroy on the server skips the blast and the client half shows no
  // end effect.
  armed = false;
  if (ShManager::isServer && svEntity)
    svEntity->Send(SvSendType::LocalOthers, Channel::Reliable, msg::cl::Disarm{ID});
}

// ---- server ----

void SvBullet::OnContact(const engine::Collision& collision) {
  // One physics step can report several contacts. The destroyed test lets only the first of them
  // do damage.
  if (Ignored(collision.collider) || !entity || entity->Go()->destroyed()) return;
  if (ShDestroyable* target = InParents<ShDestroyable>(collision.collider);
      target && target->svDestroyable) {
    // Without contact points the bullet's own position stands in for the point of impact.
    const engine::Vector3 point =
        collision.contacts.empty() ? entity->GetPosition() : collision.contacts[0].point;
    target->svDestroyable->Damage(DamageIndex::Gun, damage, thrower.Get(), collision.collider,
                                  originalPosition, point);
  }
  // Checked again because handling the damage may already have destroyed the bullet.
  if (!entity->Go()->destroyed()) entity->Destroy();
}

void SvEffect::EffectRadius(float r) {
  for (ShPlayer* p : GetLocalInRange<ShPlayer>(r)) {
    if (!p->svPlayer) continue;
    p->svPlayer->SvAddInjury(BodyPart::Head, BodyEffect::Temporary, kInjury);
    p->svPlayer->SvAddInjury(BodyPart::Arms, BodyEffect::Temporary, kInjury);
  }
}

// The injuries come first, while the grenade is still in the world to measure the radius from.
void SvEffect::Destroy() {
  EffectRadius(radius);
  SvThrown::Destroy();
}

void SvExplosion::Awake() {
  SvThrown::Awake();
  explosion = GetComponent<ShExplosion>();
}

void SvExplosion::Initialize() {
  // With a primeTime of 2 s set at game time 100, the fuses respond from 102 on.
  activateTime = Now() + primeTime;
  SvThrown::Initialize();
}

// Gates the contact and trigger fuses only. Destroy looks at armed alone, so an armed explosive
// destroyed during its priming time still explodes.
bool SvExplosion::Primed() const {
  return explosion && !explosion->Go()->destroyed() && explosion->armed && Now() >= activateTime;
}

// The order must match ClExplosion::ClActivateEntity, which reads the base record first and then
// armed.
void SvExplosion::RefreshActivateArgs(MyWriter& w) {
  SvThrown::RefreshActivateArgs(w);
  msg::Append(w, msg::cl::ExplosionActivation{explosion ? explosion->armed : false});
}

void SvExplosion::Destroy() {
  // Once only: the damage handlers may destroy it again (a neighbour's blast).
  if (explosion && explosion->armed && !exploded_) {
    // Set before the damage goes out, so a nested Destroy skips the blast and only runs the base
    // part.
    exploded_ = true;
    ExplosionDamage(range, damage, thrower.Get());
  }
  SvThrown::Destroy();
}

// Does no damage itself; the blast comes from Destroy. An explosive already destroyed is left
// alone.
void SvExplosion::Detonate() {
  if (entity && !entity->Go()->destroyed()) entity->Destroy();
}

void SvContact::OnContact(const engine::Collision& collision) {
  // A contact during the priming time is dropped, not remembered; only a new contact after it sets
  // the explosive off.
  if (Ignored(collision.collider) || !Primed()) return;
  Detonate();
  if (spawnFire) SpawnFire();
}

// The search runs up the parents, so any collider below a player counts. Someone already standing
// in the zone when priming ends has to enter again.
void SvMineAP::OnZoneEntered(engine::Collider* collider) {
  if (Ignored(collider) || !Primed() || !InParents<ShPlayer>(collider)) return;
  Detonate();
}

// Someone on foot has no transport above and passes unharmed, and a mountable that is not a
// transport does not count either.
void SvMineAT::OnZoneEntered(engine::Collider* collider) {
  if (Ignored(collider) || !Primed() || !InTransport(collider)) return;
  Detonate();
}

// ---- client ----

bool ClThrown::ShowEffect() const {
  // An object that is hidden or disabled at its end goes without effects.
  return entity && entity->Go()->activeInHierarchy() && entity->enabled();
}

void ClThrown::Initialize() {
  ClPhysical::Initialize();
  if (thrownEffect == ThrownEffect::None || !entity) return;
  // An empty path, or one that finds no node, makes the effect follow the main node.
  engine::Transform* follow = effectParent.empty() ? nullptr : entity->MainT()->Find(effectParent);
  if (ItemClientService* s = ItemClientService::Current())
    s->PlayThrownEffect(static_cast<int>(thrownEffect), follow ? follow : entity->MainT());
}

void ClThrown::Destroy() {
  // The pose is read and the effects are started before the base class takes the object down.
  // ShowEffect is virtual, so a disarmed explosive ends quietly.
  if (ShowEffect() && entity)
    if (ItemClientService* s = ItemClientService::Current()) {
      const engine::Vector3 p = entity->GetPosition();
      const engine::Quaternion r = entity->MainT()->rotation();
      if (destroyEffect != DestroyEffect::None)
        s->PlayDestroyEffect(static_cast<int>(destroyEffect), p, r);
      if (!customDestroyEffect.empty())
        s->PlayCustomEffect(customDestroyEffect, p, r, customDestroyEffectLifespan);
    }
  ClPhysical::Destroy();
}

void ClBullet::ClCollision(engine::Vector3 position) {
  if (!entity) return;
  engine::Vector3 v = physical ? physical->Velocity() : engine::Vector3{};
  const float speed = v.Magnitude();
  // A bullet almost at rest gets a zero direction instead of a division by a speed near zero.
  const engine::Vector3 dir = speed <= 0.00001f ? engine::Vector3{} : v / speed;
  const int mask = Util::GetCollisionMask(entity->Go());
  // The ray starts 3 units behind the reported position and is 6 long, so it finds the surface
  // even if that position lies a little in front of it or inside it.
  auto hit = engine::Physics::Raycast(*entity->Go()->scene(), position - dir * 3.0f, dir, 6, mask);
  if (!hit) return;
  if (ShDestroyable* target = InParents<ShDestroyable>(hit->collider)) {
    target->HitEffect(hit->collider, DamageIndex::Gun, hit->point, hit->normal);
  } else if (hit->collider->gameObject()->layer() == LayerIndex::world) {
    if (ItemClientService* s = ItemClientService::Current()) s->PlayDebris(hit->point, hit->normal);
  }
}

void ClExplosion::Awake() {
  ClThrown::Awake();
  explosion = GetComponent<ShExplosion>();
}

bool ClExplosion::ShowEffect() const {
  return explosion && explosion->armed && ClThrown::ShowEffect();
}

bool ClExplosion::DisarmTest() const {
  return explosion && explosion->isWorldEntity && explosion->armed;
}

// Only asks the server; armed keeps its value on this client until told otherwise.
void ClExplosion::DisarmAction() { SendEntityRequest<msg::sv::Disarm>(); }

void ClExplosion::RefreshActions() {
  // Added before the base actions, so disarming comes ahead of them in the list. The test runs
  // when it is called, so the entry can stay while armed changes.
  actions->emplace_back(
      ButtonIndex::Explosion, [this] { return DisarmTest(); }, [this] { DisarmAction(); });
  ClThrown::RefreshActions();
}

bool ClExplosion::ClActivateEntity(MyReader& reader, engine::Transform* place) {
  if (!ClThrown::ClActivateEntity(reader, place)) return false;
  msg::cl::ExplosionActivation m;
  // Read even when there is no shared half, so the reader still moves past this record.
  msg::Read(reader, m);
  if (explosion) explosion->armed = m.armed;
  return true;
}

// ---- registration ----

void RegisterThrownClasses() {
  // Each class is registered after the thrown class it names as its parent; keep that order when
  // adding one.
  auto& r = TemplateClasses::Instance();
  r.RegisterHalves<ShThrown, SvThrown, ClThrown>("Thrown", "Physical");
  r.RegisterHalves<ShBullet, SvBullet, ClBullet>("Bullet", "Thrown");
  r.RegisterHalves<ShEffect, SvEffect, ClEffect>("Effect", "Thrown");
  r.RegisterHalves<ShExplosion, SvExplosion, ClExplosion>("Explosion", "Thrown");
  r.RegisterHalves<ShContact, SvContact, ClContact>("Contact", "Explosion");
  r.RegisterHalves<ShMineAP, SvMineAP, ClMineAP>("MineAP", "Explosion");
  r.RegisterHalves<ShMineAT, SvMineAT, ClMineAT>("MineAT", "Explosion");
}

}  // namespace qw
