// What the entity core calls of a player's server half (the server player
// implements it; tests give a fake): its connection, the sets of entities
// it spawned and of private entities it is subscribed to, and closing its
// open menu. Main thread only.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/net/NetHost.h"

namespace qw {

class ShEntity;
class ShPlayer;
class ShTrigger;

class ServerPlayerService {
 public:
  virtual ~ServerPlayerService() = default;
  virtual engine::PeerId Connection() const = 0;
  // An entity made with this player as its spawner.
  virtual void AddSpawnedEntity(ShEntity*) {}
  virtual void RemoveSpawnedEntity(ShEntity* entity) = 0;
  virtual void AddSubscribedEntity(ShEntity* entity) = 0;
  virtual void RemoveSubscribedEntity(ShEntity* entity) = 0;
  // Closes the player's open menu (empty id: whatever is open).
  virtual void DestroyMenu(const std::string& menuId) = 0;
  // A one-line game message to the player.
  virtual void SendGameMessage(const std::string&) {}
  // The human a computer-controlled character follows, or null.
  virtual ShPlayer* Leader() const { return nullptr; }
  // The index of the player's current job in the plugin host's job list.
  virtual int JobIndex() const { return 0; }
  // The triggers the player stands in (currentTriggers, read by plugins);
  // null where the player keeps none.
  virtual std::unordered_set<ShTrigger*>* CurrentTriggers() { return nullptr; }
};

}  // namespace qw
