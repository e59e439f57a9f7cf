/*
 * Prepares wearables for the world and for a wearer: the mesh is set up, a tooltip line shows any
 * armour, and on a client a skinned mesh is handed over for the wearer's actor.
 */
#include "entities/core/ShWearable.h"

#include "engine/core/GameObject.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

void ShWearable::Initialize() {
  // A world copy shows its mesh unbound from any skeleton.
  Util::GetMesh(Go());
  ShItem::Initialize();
}

std::string ShWearable::GetTooltip() const {
  std::string text = ShItem::GetTooltip();
  if (protection > 0) {
    text += "\nArmor: ";
    text += Util::ToStringSafe(protection);
  }
  return text;
}

void ShWearable::InitializeOnPlayer(ShPlayer* player) {
  ShItem::InitializeOnPlayer(player);
  // Clears any local offset the item had, so it sits exactly at its parent's origin.
  MainT()->SetLocalPosition({});
  MainT()->SetLocalRotation(engine::Quaternion::Identity());
  if (!ShManager::isServer && skinnedMesh && player)
    if (ItemClientService* service = ItemClientService::Current())
      service->AssignToActor(*player, *this);
}

}  // namespace qw
