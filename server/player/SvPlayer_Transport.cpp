// SvPlayer: the transport requests of a player's client: buying a transport
// that is for sale, the owner's lock, the driver's siren, and parking in and
// out of an owned garage. Repair and lockpick are timed actions
// (SvPlayer_Progress.cpp).
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "server/player/SvPlayer.h"
#include "world/ApartmentPlace.h"
#include "world/Place.h"
#include "world/ShManager.h"

namespace qw {

void SvPlayer::SvBuyTransport(std::int32_t transportID) {
  auto* t = EntityCollections::FindByID<ShTransport>(transportID);
  if (!t || !t->svTransport || t->Owner() || t->state != EntityState::ForSale) return;
  if (!t->svTransport->BuyEntity(player)) return;
  t->svTransport->SvSetTransportOwner(player);
}

void SvPlayer::SvTransportState(std::int32_t transportID, bool locked) {
  auto* t = EntityCollections::FindByID<ShTransport>(transportID);
  if (!t || !t->svTransport || t->Owner() != player) return;
  t->state = locked ? EntityState::Locked : EntityState::Unlocked;
  t->svTransport->SendTransportState();
}

void SvPlayer::SvSetSiren(bool setting) {
  auto* v = dynamic_cast<ShEmergencyVehicle*>(player->curMount.Get());
  if (!v || !v->svEmergencyVehicle || v->controller != player) return;
  v->svEmergencyVehicle->SvSetSiren(setting);
}

void SvPlayer::SvParkInside(ShTransport* transport) {
  if (!transport || (transport->controller && transport->controller != player)) {
    SendGameMessage("Transport is occupied");
    return;
  }
  ShEntity* garage = nullptr;
  ApartmentPlace* copy = nullptr;
  if (!transport->GetSuitableGarage(*player, garage, copy)) return;
  // A garage copy is saved with its owner's transports: parking another's
  // unattended car would hand it over on the next restore.
  const bool own = transport->Owner() == player || transport->controller == player;
  PlaceEntity* door = copy ? copy->mainDoor() : nullptr;
  if (own && door && transport->svTransport &&
      ShManager::PlaceItemCount(copy) < garage->ApartmentLimit() &&
      transport->svTransport->TryParking(*door))
    return;
  SendGameMessage("Cannot park transport");
}

void SvPlayer::SvParkOutside(ShTransport* transport) {
  if (transport && transport->svTransport && player->InOwnApartment() &&
      transport->GetPlace() == player->GetPlace()) {
    if (PlaceEntity* entrance = transport->GetPlace()->GetEntranceDoor();
        entrance && transport->svTransport->TryParking(*entrance))
      return;
  }
  SendGameMessage("Cannot park transport");
}

}  // namespace qw
