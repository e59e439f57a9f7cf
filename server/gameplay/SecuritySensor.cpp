/*
 * Handles one trigger contact by narrowing it step by step: the furniture must stand in an
 * apartment, the collider must belong to a player, and the apartment's owner must be someone else.
 * A contact that fails a test ends without effect.
 */
#include "server/gameplay/SecuritySensor.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "server/player/SvPlayer.h"
#include "world/ApartmentPlace.h"
#include "world/ShManager.h"

namespace qw {

void SecuritySensor::OnZoneEntered(engine::Collider* collider) {
  ShSecurity* furniture = entity.Get();
  if (!furniture || !collider) return;
  auto* apartment = dynamic_cast<ApartmentPlace*>(furniture->GetPlace());
  if (!apartment || ShManager::IgnoreCollision(collider->gameObject())) return;

  auto* intruder = collider->gameObject()->GetComponent<ShPlayer>();
  // Null when the apartment has no owner or the owner is not a player; then there is nobody to
  // tell.
  auto* owner = dynamic_cast<ShPlayer*>(apartment->svOwner.Get());
  if (!intruder || !owner || intruder == owner) return;
  if (owner->svPlayer)
    owner->svPlayer->SendGameMessage(furniture->gameObject()->name() + " detected " +
                                     intruder->username + " in apartment");
  auto* sv = dynamic_cast<SvPlayer*>(intruder->svEntity);
  // A visitor who is not trespassing is still reported to the owner but not charged.
  if (sv && sv->ApartmentTrespassing(owner)) sv->SvAddCrime(CrimeIndex::Trespassing, owner);
}

void RegisterSecuritySensor() {
  SecurityTrigger::Factory() = [](engine::GameObject& object) -> SecurityTrigger* {
    return object.AddComponent<SecuritySensor>();
  };
}

}  // namespace qw
