/*
 * Writes one entity's details to the log, first the line that applies to any entity, then a second
 * line when it is a player.
 */
#include "entities/core/EntityLog.h"

#include "engine/core/GameObject.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Util.h"

namespace qw::Util {

void LogEntity(const ShEntity& entity) {
  const engine::Transform* parent = entity.MainT()->parent();
  LogEntityData(entity.gameObject()->name(), parent ? parent->gameObject()->name() : "",
                entity.svEntity && entity.svEntity->randomSpawn);
  // Null for an entity that is no player, which ends the report after the first line.
  const ShPlayer* player = entity.Player();
  if (!player) return;
  // Jobs are held by the server half; a player without one has job 0.
  const ServerPlayerService* server = player->svEntity ? player->svEntity->playerService : nullptr;
  // On foot this is null and the mount's name is logged empty.
  const ShMountable* mount = player->curMount.Get();
  LogPlayerData(player->username, player->isHuman, server ? server->JobIndex() : 0,
                mount ? mount->gameObject()->name() : "");
}

}  // namespace qw::Util
