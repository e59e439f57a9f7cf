/*
 * Runs the use actions of three held items, each from its HitCheck. A restraint traces a shot and,
 * on the server, passes the struck player to RestrainVictim, which spends ammo, restrains the
 * victim and then settles the legal outcome from the victim's wanted level and the two job groups.
 * The detonator acts on the server and the phone on its holder's client; both return false
 * whatever they did.
 */
#include "entities/items/ShRestraint.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShRestrained.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerItems.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

bool ShRestraint::HitCheck(engine::Vector3& point, engine::Vector3& normal,
                           engine::Collider*& collider) {
  if (!Hitscan(point, normal, collider)) return false;
  // The search climbs from the collider to a player above it. A hit on anything else gives null,
  // which RestrainVictim rejects, and HitCheck still returns true for the hit.
  if (ShManager::isServer && collider)
    RestrainVictim(collider->gameObject()->GetComponentInParent<ShPlayer>());
  return true;
}

bool ShRestraint::RestrainVictim(ShPlayer* victim) {
  ShPlayer* holder = controller.Get();
  if (!holder || !holder->svPlayer || !victim || !victim->svPlayer) return false;
  SceneManager* sm = SceneManager::Current();
  ShRestrained* hands =
      sm ? sm->GetEntity<ShRestrained>(Util::GetPrefabIndex(restrained)) : nullptr;
  if (victim->IsRestrained() || victim->IsDead() || !hands || !victim->CanEquip(hands))
    return false;
  // Comes after the checks, so a refused attempt costs no ammo.
  RemoveAmmo();
  victim->svPlayer->Restrain(holder, hands);
  const int law = static_cast<int>(GroupIndex::LawEnforcement);
  if (victim->wantedLevel == 0) {
    // Only a law enforcement holder restraining someone outside that group escapes the charge; an
    // officer who restrains another officer is booked too.
    if (holder->svPlayer->JobGroupIndex() != law || victim->svPlayer->JobGroupIndex() == law)
      holder->svPlayer->SvAddCrime(CrimeIndex::FalseArrest, victim);
    return true;
  }
  // Only a wanted victim gets this far.
  if (!holder->isHuman && holder->svPlayer->JobGroupIndex() == law) victim->svPlayer->SvGoToJail();
  return true;
}

bool ShDetonator::HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) {
  ShPlayer* holder = controller.Get();
  if (!ShManager::isServer || !holder || !holder->svPlayer) return false;
  const int32_t chargeIndex = Util::GetPrefabIndex(charge);
  // Collected first, as handles: destroying during the walk could change the list being walked,
  // and a charge may be gone before its turn.
  std::vector<engine::Handle<ShEntity>> charges;
  for (ShEntity* e : holder->svPlayer->SpawnedEntities())
    if (e && e->index == chargeIndex) charges.emplace_back(e);
  for (const auto& h : charges)
    if (ShEntity* e = h.Get()) e->Destroy();
  return false;
}

bool ShPhone::HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) {
  const ShPlayer* holder = controller.Get();
  if (ShManager::isServer || !holder || !holder->IsClientMain()) return false;
  ItemClientService* items = ItemClientService::Current();
  if (items && items->MenuOpen()) return false;
  ShManager* m = ShManager::Current();
  auto* s = m ? dynamic_cast<EntityClientService*>(m->clManager.Get()) : nullptr;
  if (s) s->Send(Channel::Reliable, msg::sv::Apps{0});
  return false;
}

}  // namespace qw
