/*
 * Throws the configured entities. Clients only play fire effects and hide the item, while the
 * server creates the entities, spends ammunition per success and returns whether anything was
 * thrown. ResetWeapon then settles what the holder has in hand.
 */
#include "entities/items/ShProjectile.h"

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

bool ShProjectile::HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) {
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  if (!ShManager::isServer) {
    if (ItemClientService* s = ItemClientService::Current())
      for (const ThrownEntity& w : thrownEntities)
        if (w.fireEffect != FireEffect::None)
          s->PlayFireEffect(static_cast<int>(w.fireEffect), MainT());
    // Thrown by hand: the item leaves the hand.
    if (AmmoItem() == index)
      for (engine::Renderer* r : renderers)
        if (r) r->SetEnabled(false);
    return false;
  }
  SceneManager* sm = SceneManager::Current();
  EntityLifeService* life = holder->svEntity ? holder->svEntity->LifeService() : nullptr;
  bool thrown = false;
  for (const ThrownEntity& w : thrownEntities) {
    // Checked before each entity, so reaching the limit midway keeps those already thrown and
    // still starts ResetWeapon.
    if (holder->svPlayer && holder->svPlayer->SpawnedEntities().size() > kSpawnedLimit) {
      holder->svPlayer->SendGameMessage("Throwable limit reached, reconnect to reset");
      break;
    }
    auto t = sm ? sm->GetEntity(w.thrownName) : nullptr;
    if (!t || !life) continue;
    if (life->AddNewEntity(t, holder->GetPlace(), holder->OriginOffset(), holder->GetRotation(),
                           false, holder, true)) {
      // Ammunition is spent only for an entity that was really added, so a failed entry costs
      // nothing.
      RemoveAmmo();
      thrown = true;
    }
  }
  if (thrown) StartRoutine(ResetWeapon());
  return thrown;
}

engine::Routine ShProjectile::ResetWeapon() {
  co_await engine::WaitSeconds{useDelay - kResetLead};
  ShPlayer* holder = controller.Get();
  if (!holder || !holder->svPlayer) co_return;
  // An item that is its own ammunition gives way to the hands once used up. Throwing one of 3
  // leaves 2, so the same item is equipped again; with separate ammunition at zero, neither branch
  // runs.
  if (AmmoTotal() <= 0 && AmmoItem() == index)
    holder->svPlayer->SvSetEquipable(holder->HandsIndex());
  else if (AmmoTotal() > 0)
    holder->svPlayer->SvForceEquipable(index);
}

}  // namespace qw
