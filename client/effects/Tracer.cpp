/*
 * Flies one pooled projectile and settles what its first contact does. Initialize places and
 * launches it, Activation switches it and its collisions with the shooter, and OnCollisionEnter
 * deals damage or shows the hit, then switches it off. The weapon and the human test come through
 * two replaceable functions, which UseHeldGuns sets to the shooter's held gun and isHuman flag.
 */
#include "client/effects/Tracer.h"

#include "client/ClManager.h"
#include "client/effects/EffectPools.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/messages/ToServer.h"
#include "world/ShManager.h"

namespace qw {

// Returns a reference so that callers can set the function. While it is empty, a contact finds no
// weapon and just switches the projectile off.
std::function<BallisticWeapon*(ShPlayer&)>& Tracer::BallisticOf() {
  static std::function<BallisticWeapon*(ShPlayer&)> f;
  return f;
}

std::function<bool(const ShPlayer&)>& Tracer::IsHuman() {
  static std::function<bool(const ShPlayer&)> f;
  return f;
}

namespace {

// The held gun as the projectile asks it; one contact is handled at a time.
class HeldGun final : public BallisticWeapon {
 public:
  // Set again at each lookup, so a returned weapon is good only until the next one.
  ShBallistic* gun = nullptr;
  DamageIndex DamageProperty() const override { return gun->DamageProperty(); }
  void DoDamage(ShDestroyable& target, engine::Collider* collider, engine::Vector3 from,
                engine::Vector3 point) override {
    gun->DoDamage(target, collider, from, point);
  }
};

}  // namespace

void Tracer::UseHeldGuns() {
  BallisticOf() = [](ShPlayer& shooter) -> BallisticWeapon* {
    static HeldGun held;
    // Null when the held item is not a ShBallistic; the contact then has no effect.
    held.gun = dynamic_cast<ShBallistic*>(shooter.curEquipable.Get());
    return held.gun ? &held : nullptr;
  };
  IsHuman() = [](const ShPlayer& shooter) { return shooter.isHuman; };
}

void Tracer::Awake() {
  go = gameObject();
  myTransform = transform();
  myCollider = GetComponent<engine::Collider>();
  positionRB = GetComponent<engine::Rigidbody>();
  // A server keeps the body and the collider only.
  if (ShManager::isServer) Util::DestroyExtras(gameObject());
}

// The owner is set before Activation, which reads its colliders, and the position before the
// object goes active, so it doesn't appear at its last place.
void Tracer::Initialize(ShPlayer* shooter, uint8_t burst, engine::Vector3 velocity) {
  owner = shooter;
  if (shooter) {
    fireIndex = shooter->fireIndex;
    if (engine::Transform* t = myTransform.Get()) t->SetPosition(shooter->GetOrigin());
  }
  burstIndex = burst;
  Activation(true);
  if (engine::Rigidbody* rb = positionRB.Get()) rb->SetVelocity(velocity);
}

// Switching off lifts the ignored pairs again; otherwise this instance, reused by another player,
// would pass through its former owner.
void Tracer::Activation(bool active) {
  if (ShPlayer* o = owner.Get()) {
    o->DestroyJoint(false);
    if (engine::Collider* mine = myCollider.Get())
      for (engine::Collider* c : o->colliders)
        if (c) engine::Physics::IgnoreCollision(c, mine, active);
  }
  if (engine::GameObject* g = go.Get()) g->SetActive(active);
}

void Tracer::SendCheckBallistic(int32_t targetID) const {
  ShManager* sh = ShManager::Current();
  auto* cl = sh ? dynamic_cast<ClManager*>(sh->clManager.Get()) : nullptr;
  if (cl) cl->Send(Channel::Reliable, msg::sv::CheckBallistic{targetID, burstIndex, fireIndex});
}

void Tracer::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* g = go.Get();
  ShPlayer* shooter = owner.Get();
  // The activeSelf test drops further contacts once the first has switched the projectile off.
  BallisticWeapon* weapon =
      g && g->activeSelf() && shooter && BallisticOf() ? BallisticOf()(*shooter) : nullptr;
  if (weapon) {
    ShDestroyable* target = nullptr;
    // Climbs from the collider to the nearest destroyable, as a body part may sit below it.
    for (engine::Transform* t = collision.collider ? collision.collider->transform() : nullptr;
         t && !target; t = t->parent())
      target = t->GetComponent<ShDestroyable>();
    const bool hasContact = !collision.contacts.empty();
    engine::Vector3 point = hasContact ? collision.contacts[0].point : engine::Vector3{};
    engine::Vector3 normal = hasContact ? collision.contacts[0].normal : engine::Vector3::Up();
    if (target && target != shooter) {
      if (ShManager::isServer) {
        // A human's hit deals no damage here; the shooter's own client reports it through
        // SendCheckBallistic. Other clients only show the effect.
        if (!IsHuman() || !IsHuman()(*shooter))
          weapon->DoDamage(*target, collision.collider, shooter->GetPosition(), point);
      } else {
        target->HitEffect(collision.collider, weapon->DamageProperty(), point, normal);
        ShManager* sh = ShManager::Current();
        auto* cl = sh ? dynamic_cast<ClManager*>(sh->clManager.Get()) : nullptr;
        if (cl && cl->LocalPlayer() == shooter) SendCheckBallistic(target->ID);
      }
    } else if (!ShManager::isServer && Util::debrisBuffer) {
      Util::debrisBuffer->Execute(point, normal);
    }
  }
  Activation(false);
}

}  // namespace qw
