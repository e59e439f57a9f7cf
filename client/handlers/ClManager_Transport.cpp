// The handlers of the server messages about transports (lock and sale
// state, ownership, sirens, explosions) and about vaults and territories.
// A message naming no entity of the needed class is ignored.
#include "client/ClManager.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Territory.h"
#include "entities/mapobjects/Vault.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/ShWheeled.h"
#include "foundation/Buffers.h"
#include "foundation/messages/ToClientProperty.h"
#include "foundation/messages/ToClientTransport.h"

namespace qw {

void ClManager::BuildTransportHandlers() {
  using C = ClManager;
  handler_.Add({
      msg::Row<&C::TransportStateHandler>(),
      msg::Row<&C::TransportOwnerHandler>(),
      msg::Row<&C::SetSirenHandler>(),
      msg::Row<&C::ExplodeHandler>(),
      msg::Row<&C::SetVaultHandler>(),
      msg::Row<&C::SetTerritoryHandler>(),
  });
}

// The bound test comes before the cast, so ForSale is the highest value that gets through. A
// transport with a client part takes the state through that part; without one, just the field is
// written.
void ClManager::TransportStateHandler(const msg::cl::TransportState& m) {
  auto* t = EntityCollections::FindByID<ShTransport>(m.transportID);
  // A state outside the table would leave the vehicle in none of them.
  if (!t || m.state > static_cast<std::uint8_t>(EntityState::ForSale)) return;
  const auto state = static_cast<EntityState>(m.state);
  if (t->clTransport)
    t->clTransport->ClTransportState(state);
  else
    t->state = state;
}

void ClManager::TransportOwnerHandler(const msg::cl::TransportOwner& m) {
  auto* t = EntityCollections::FindByID<ShTransport>(m.transportID);
  // No player is read from the message: the new owner is the local player, and until there is one
  // the message changes nothing.
  ShPlayer* local = myPlayer.Get();
  if (!t || !local) return;
  // The old owner is read from the transport, so this must run before owner is overwritten below;
  // otherwise that player's set would keep a transport it no longer owns. A transport with no
  // owner, or one the local player already owns, skips the removal.
  if (ShPlayer* previous = t->Owner(); previous && previous != local)
    previous->ownedTransports.erase(t);
  t->owner = local;
  local->ownedTransports.insert(t);
}

// The setting takes the same two routes as a transport state: through the client part if there is
// one, else straight into the field.
void ClManager::SetSirenHandler(const msg::cl::SetSiren& m) {
  auto* v = EntityCollections::FindByID<ShEmergencyVehicle>(m.vehicleID);
  if (!v) return;
  if (v->clEmergencyVehicle)
    v->clEmergencyVehicle->SetSiren(m.setting);
  else
    v->siren = m.setting;
}

void ClManager::ExplodeHandler(const msg::cl::Explode& m) {
  auto* t = EntityCollections::FindByID<ShTransport>(m.entityID);
  // Without a client part nothing happens and nothing is stored for later.
  if (t && t->clTransport) t->clTransport->Explode();
}

void ClManager::SetVaultHandler(const msg::cl::SetVault& m) {
  auto* v = EntityCollections::FindByID<ShVault>(m.vaultID);
  if (v && v->clVault) v->clVault->ClSetVault(m.state, true);
}

void ClManager::SetTerritoryHandler(const msg::cl::SetTerritory& m) {
  auto* t = EntityCollections::FindByID<ShTerritory>(m.territoryID);
  if (t && t->clTerritory) t->clTerritory->ClSetTerritory(m.ownerIndex, m.attackerIndex);
}

}  // namespace qw
