/*
 * On the server, each hit check gives the controlling player a kEscapeChance roll to be freed
 * through SvFree, and the check itself always returns false.
 */
#include "entities/core/ShRestrained.h"

#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/UtilRandom.h"
#include "world/ShManager.h"

namespace qw {

bool ShRestrained::HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) {
  ShPlayer* holder = controller.Get();
  if (ShManager::isServer && holder && holder->svPlayer && Util::RandomValue() < kEscapeChance)
    holder->svPlayer->SvFree(holder->ID);
  return false;
}

}  // namespace qw
