// The physical projectile of ballistic weapons: it flies from the shooter
// under the physics, and its first contact shows the impact; the client of
// the shooting player claims the hit with CheckBallistic, which the server
// traces again. On a server it deals the damage itself for shooters that
// are not human. Lives in the tracer pool. Main thread (contacts come from
// the physics step).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/Rigidbody.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;
class ShDestroyable;

// What the projectile asks of the shooter's held weapon when it is ballistic.
class BallisticWeapon {
 public:
  virtual ~BallisticWeapon() = default;
  virtual DamageIndex DamageProperty() const = 0;
  // The target takes the weapon's damage unless it is dead.
  virtual void DoDamage(ShDestroyable& target, engine::Collider* collider, engine::Vector3 from,
                        engine::Vector3 point) = 0;
};

class Tracer : public engine::Component, public engine::ContactListener {
 public:
  // The shooter's held item as a ballistic weapon, or null.
  static std::function<BallisticWeapon*(ShPlayer&)>& BallisticOf();
  // Whether a shooter is a human player (an NPC's shots are dealt here on a server).
  static std::function<bool(const ShPlayer&)>& IsHuman();
  // Installs both for the game: the shooter's current equipable when it is
  // a ballistic gun, and the shooter's human mark. The client manager does
  // it at its creation; tests may put their own.
  static void UseHeldGuns();

  engine::Handle<engine::GameObject> go;
  engine::Handle<engine::Transform> myTransform;
  engine::Handle<engine::Collider> myCollider;
  engine::Handle<engine::Rigidbody> positionRB;
  engine::Handle<ShPlayer> owner;
  uint8_t burstIndex = 0;
  uint8_t fireIndex = 0;

  void Initialize(ShPlayer* owner, uint8_t burstIndex, engine::Vector3 velocity);
  void Activation(bool active);
  void SendCheckBallistic(int32_t targetID) const;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void Awake() override;
};

}  // namespace qw
