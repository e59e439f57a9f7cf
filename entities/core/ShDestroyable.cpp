/*
 * Keeps an entity's health through spawning, healing and death. Damage and self-destruction are
 * only passed on as game events, while healing changes health directly and tells the local
 * clients. The shared and the server half point at each other once PreInitialize has run, and
 * SvHeal depends on that link.
 */
#include "entities/core/ShDestroyable.h"

#include <algorithm>

#include "entities/core/ClEntity.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/ToClientPlay.h"
#include "world/ShManager.h"

namespace qw {

void ShDestroyable::PreInitialize(int32_t id, ShManager* sharedManager,
                                  engine::Component* roleManager) {
  // The base call comes first because it links svEntity, which the cast below reads.
  ShMountable::PreInitialize(id, sharedManager, roleManager);
  svDestroyable = dynamic_cast<SvDestroyable*>(svEntity);
  if (svDestroyable) svDestroyable->destroyable = this;
}

void ShDestroyable::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                          engine::Transform* place) {
  // Health is restored before the base spawn, so whatever that starts finds a living entity. A
  // fresh one goes from 0 to maxStat, 20 by default.
  if (IsDead()) RestoreStats();
  ShMountable::Spawn(position, rotation, place);
}

void ShDestroyable::HitEffect(engine::Collider*, DamageIndex kind, engine::Vector3 point,
                              engine::Vector3 normal) {
  // The effect pools are the client core's: reached through its service.
  if (ShManager::isServer || !clEntity) return;
  if (auto* s = dynamic_cast<EntityClientService*>(clEntity->clManager))
    s->PlayHitEffect(HitEffectPool(kind), point, normal);
}

void ShDestroyable::ShDie(ShPlayer* attacker) {
  // The event goes out before Destroy, which cleans up and deactivates the object the handlers are
  // given.
  if (ShManager::isServer) GameEvents::Raise(GameSourceEvent::DestroyableDeath, this, attacker);
  if (DestroyOnDeath()) Destroy();
}

void SvDestroyable::Damage(DamageIndex kind, float amount, ShPlayer* attacker,
                           engine::Collider* collider, engine::Vector3 source,
                           engine::Vector3 hitPoint) {
  GameEvents::Raise(GameSourceEvent::DestroyableDamage, entity, kind, amount, attacker, collider,
                    source, hitPoint);
}

void SvDestroyable::SvDestroySelf() {
  GameEvents::Raise(GameSourceEvent::DestroyableDestroySelf, entity);
}

bool SvDestroyable::SvHeal(float amount, ShPlayer* healer) {
  // A dead or fully healed target is refused, so the healer's job hears nothing and no message is
  // sent. Otherwise the sum is capped: with a maxStat of 20, health 15 healed by 10 becomes 20.
  if (!destroyable || destroyable->IsDead() || destroyable->health >= destroyable->maxStat)
    return false;
  if (healer && healer->svPlayer) healer->svPlayer->JobOnHealEntity(entity);
  destroyable->health = std::min(destroyable->health + amount, destroyable->maxStat);
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::UpdateHealth{entity->ID, destroyable->health, 0.0f});
  return true;
}

}  // namespace qw
