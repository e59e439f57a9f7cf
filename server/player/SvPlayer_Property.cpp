// SvPlayer: apartments, furniture and prices. Buying and selling an
// apartment, entering doors, visitors and the panels are the plugins'
// rules: those requests only raise their events. Furniture is bought and
// sold here, and an owner's apartment copy is removed here with what it
// holds when the owner leaves.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityLog.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShFurniture.h"
#include "entities/mapobjects/Door.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/messages/ToClientProperty.h"
#include "server/player/SvPlayer.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

// ---- requests the plugins decide ----------------------------------------------

void SvPlayer::SvBuyApartment(std::int32_t apartmentID) {
  // An ID that finds no apartment ends the request here, with no event and no message to the
  // player.
  if (auto* a = EntityCollections::FindByID<ShApartment>(apartmentID))
    GameEvents::Raise(GameSourceEvent::PlayerBuyApartment, player, a);
}

void SvPlayer::SvSellApartment(std::int32_t apartmentID) {
  if (auto* a = EntityCollections::FindByID<ShApartment>(apartmentID))
    GameEvents::Raise(GameSourceEvent::PlayerSellApartment, player, a);
}

void SvPlayer::SvSecurityPanel(std::int32_t apartmentID) {
  if (auto* a = EntityCollections::FindByID<ShApartment>(apartmentID))
    GameEvents::Raise(GameSourceEvent::PlayerSecurityPanel, player, a);
}

void SvPlayer::SvInvite(std::int32_t otherID) {
  auto* other = EntityCollections::FindByID<ShPlayer>(otherID);
  // The other player must be active as well as found, so handlers are not given one that is
  // switched off. SvKickOut asks the same.
  if (other && other->isActiveAndEnabled())
    GameEvents::Raise(GameSourceEvent::PlayerInvite, player, other);
}

void SvPlayer::SvKickOut(std::int32_t otherID) {
  auto* other = EntityCollections::FindByID<ShPlayer>(otherID);
  if (other && other->isActiveAndEnabled())
    GameEvents::Raise(GameSourceEvent::PlayerKickOut, player, other);
}

void SvPlayer::SvVideoPanel(std::int32_t entityID) {
  // The lookup asks for no type, unlike the requests above, so a handler receives whatever entity
  // the ID finds and has to check its kind itself.
  if (ShEntity* e = EntityCollections::FindByID(entityID))
    GameEvents::Raise(GameSourceEvent::PlayerVideoPanel, player, e);
}

void SvPlayer::SvEnterDoor(std::int32_t doorID, ShPlayer* sender, bool forceEnter) {
  auto* door = EntityCollections::FindByID<ShDoor>(doorID);
  // A door without its server part or without a door on the other side leads nowhere, so the
  // request is dropped. Handlers can therefore follow door->svDoor->other. CleanupApartment also
  // comes through here, with the owner as sender and forceEnter true, to get players out of a
  // copy.
  if (!door || !door->svDoor || !door->svDoor->other.Get()) return;
  GameEvents::Raise(GameSourceEvent::PlayerEnterDoor, player, door, sender, forceEnter);
}

// ---- furniture and prices ------------------------------------------------------------

ApartmentPlace* SvPlayer::OwnApartmentPlace() const {
  // The cast gives null when the player stands in a place that is not an apartment copy, such as
  // the exterior.
  auto* place = dynamic_cast<ApartmentPlace*>(player->GetPlace());
  if (!place) return nullptr;
  // Being inside some copy is not enough: it has to be one of the copies in the player's own map.
  // A visitor in another owner's copy gets null, which is what keeps visitors from buying or
  // selling furniture there.
  for (const auto& [apartment, copy] : player->ownedApartments)
    if (copy == place) return place;
  return nullptr;
}

void SvPlayer::SvBuyFurniture(std::int32_t itemIndex) {
  SceneManager* scene = SceneManager::Current();
  // Here the argument is a template index looked up in the scene, while SvSellFurniture takes the
  // ID of a piece that already stands in the world.
  const auto* furniture = scene ? scene->GetEntity<ShFurniture>(itemIndex) : nullptr;
  // A restrained player cannot take it in hand: it is not charged for it.
  // Nor for a piece it could not take in hand (one that must be carried first).
  if (!furniture || !OwnApartmentPlace() || player->IsRestrained() ||
      player->MyMoneyCount() < furniture->value || !player->CanEquip(furniture) ||
      !MayHold(itemIndex)) {
    SendGameMessage("Unable");
    return;
  }
  // All the tests come before the charge because no step after it gives the money back.
  player->TransferMoney(DeltaInv::RemoveFromMe, furniture->value, true);
  SvTrySetEquipable(itemIndex, false);
}

void SvPlayer::SvSellFurniture(std::int32_t furnitureID) {
  auto* furniture = EntityCollections::FindByID<ShFurniture>(furnitureID);
  ApartmentPlace* place = OwnApartmentPlace();
  // The seller must stand in an own copy and the piece must be in that same copy. Comparing the
  // two places also refuses a piece in another apartment of the same owner.
  if (!furniture || !place || furniture->GetPlace() != place) return;
  // The payment below counts the piece alone, and destroying it would take its contents along
  // unpaid, so a container has to be emptied first.
  if (furniture->HasInventory() && !furniture->myItems.empty()) {
    SendGameMessage("Must be empty to sell");
    return;
  }
  // Half the value in whole numbers, so a piece worth 75 pays 37. The value is read before
  // Destroy, while the piece still exists.
  player->TransferMoney(DeltaInv::AddToMe, furniture->value / 2, true);
  furniture->Destroy();
}

void SvPlayer::SvGetEntityValue(std::int32_t entityID) {
  if (ShEntity* e = EntityCollections::FindByID(entityID))
    SendGameMessage("$" + std::to_string(e->value));
}

// ---- removing a copy ---------------------------------------------------------------------

void SvPlayer::CleanupApartment(ApartmentPlace* apartmentPlace) {
  // The order of the whole removal matters: note what is inside, unlist the place, move or destroy
  // the contents, destroy the object, clear the records that point at the copy, and free the place
  // last.
  SceneManager* scene = SceneManager::Current();
  if (!apartmentPlace || !scene) return;
  engine::GameObject* object = apartmentPlace->object();
  // The index is read while the place is still listed. The message to the clients at the end needs
  // it, when the place itself is gone.
  const int placeIndex = apartmentPlace->GetIndex();
  auto* apartment = dynamic_cast<ShApartment*>(apartmentPlace->GetEntranceApartment());
  auto* mainDoor = dynamic_cast<ShEntity*>(apartmentPlace->mainDoor());
  // A list of handles is taken first because the steps below change the object's children, and
  // removing one entity may take another with it. The main door is left out: players are sent to
  // it, so it has to outlast them.
  std::vector<engine::Handle<ShEntity>> inside;
  if (object)
    for (engine::Transform* child : object->transform()->children())
      if (auto* e = child->gameObject()->GetComponent<ShEntity>(); e && e != mainDoor)
        inside.emplace_back(e);

  // The copy leaves the list of places and the scene root first, so what
  // is sent out or despawned no longer counts it as a place.
  std::unique_ptr<Place> owned;
  // The slot must really hold this copy. If the index is out of range or points at another place,
  // nothing is erased and owned stays empty.
  if (placeIndex >= 0 && static_cast<std::size_t>(placeIndex) < scene->places.size() &&
      scene->places[static_cast<std::size_t>(placeIndex)].get() == apartmentPlace) {
    // Moving the pointer out keeps the place alive after the erase, since its offset is still read
    // below. The erase shifts later places down: with index 3 removed, the place at 4 becomes 3.
    owned = std::move(scene->places[static_cast<std::size_t>(placeIndex)]);
    scene->places.erase(scene->places.begin() + placeIndex);
  }
  if (object) object->transform()->SetParent(nullptr);

  const std::int32_t doorID = mainDoor ? mainDoor->ID : 0;
  for (auto& handle : inside) {
    ShEntity* e = handle.Get();
    // An earlier step of this loop can have destroyed or moved an entity further down the list.
    // One that no longer hangs under the copy is left where it is.
    if (!e || e->destroyed() || !object || e->GetParent() != object->transform()) continue;
    // The entity must be the player itself, not merely something that answers with a player.
    if (ShPlayer* p = e->Player(); p && p == e) {
      // This raises the enter-door event and moves nobody by itself; whoever is still inside
      // afterwards is handled further down.
      if (auto* sv = dynamic_cast<SvPlayer*>(p->svEntity)) sv->SvEnterDoor(doorID, player, true);
    } else if (e->svEntity && e->svEntity->randomSpawn) {
      // Randomly spawned entities leave through Despawn instead of being destroyed outright like
      // the furniture below.
      e->svEntity->Despawn(true);
    } else {
      e->SetParent(nullptr);
      e->Destroy();
    }
  }
  // The door goes after the loop because its ID was used to send the players out.
  if (mainDoor && !mainDoor->destroyed()) {
    mainDoor->SetParent(nullptr);
    mainDoor->Destroy();
  }
  if (object) {
    const int interiorDoor =
        apartment && apartment->svApartment ? apartment->svApartment->InteriorIndex() : -1;
    // A copy of the child list, because relocating a player changes the original while the loop
    // runs.
    std::vector<engine::Transform*> left = object->transform()->children();
    for (engine::Transform* child : left) {
      auto* e = child->gameObject()->GetComponent<ShEntity>();
      if (!e) continue;
      // An entity still here was not cleared by the steps above, so it is logged. Players are then
      // rescued, and the rest goes down with the object.
      Log::Error("[SVR] Apartment Cleanup Error Index: {}", interiorDoor);
      Util::LogEntity(*e);
      // No plugin moved it out: a player survives the copy in the exterior.
      if (ShPlayer* p = e->Player(); p && p == e) {
        // With the apartment known the player lands at its entrance. Without it, the player is
        // just hung under the exterior, or under nothing if there is none.
        if (apartment && p->svEntity) {
          p->svEntity->SvRelocate(apartment->SpawnPoint(), apartment->GetParent());
        } else {
          Place* exterior = scene->ExteriorPlace();
          engine::GameObject* outside = exterior ? exterior->object() : nullptr;
          p->SetParent(outside ? outside->transform() : nullptr);
        }
      }
    }
    // Destroyed after the rescue above, since a player still parented to the object would go with
    // it.
    object->scene()->Destroy(object);
  }
  // The clone is filed under the copy's offset, so this must run while the place still exists.
  if (apartment && apartment->svApartment)
    apartment->svApartment->clones.erase(apartmentPlace->offset);
  // Erasing from a map invalidates the current iterator, so the loop goes on from the one erase
  // returns.
  for (auto it = player->ownedApartments.begin(); it != player->ownedApartments.end();)
    it = it->second == apartmentPlace ? player->ownedApartments.erase(it) : std::next(it);
  // From here apartmentPlace may dangle, so the message below uses the index saved at the start.
  owned.reset();
  Send(SvSendType::All, Channel::Reliable, msg::cl::DestroyApartment{placeIndex});
}

}  // namespace qw
