// What the entity core and the shared player model call of a player's
// server half (the server player implements it; tests give a fake): its
// connection, the sets of entities it spawned and of private entities it
// is subscribed to, closing its open menu, and the services the player's
// life cycle, mounting, moves, crimes and equipment call by name. The
// player-model services have neutral defaults. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/net/NetHost.h"

namespace qw::engine {
class Transform;
}

namespace qw {

class ShEntity;
class ShMountable;
class ShPlayer;
class ShTrigger;
class ShConsumable;
class ShRestrained;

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

  // ---- the shared player model's calls (defaults: nothing, or the
  // neutral answer) ----

  // Life cycle (Spawn, Restore, CleanUp).
  // The mount a computer-controlled character spawns into, or null.
  virtual ShMountable* TargetMount() const { return nullptr; }
  // The job a computer-controlled character spawns with.
  virtual int SpawnJobIndex() const { return 0; }
  // Asks to mount (raises the mount event for the plugins).
  virtual void SvMount(ShMountable* /*mount*/, uint8_t /*seat*/) {}
  virtual void SvTrySetJob(int /*jobIndex*/, bool /*addJobItems*/, bool /*collectCost*/) {}
  // Starts the behaviour routine of a computer-controlled character.
  virtual void RunState() {}
  // The current job's OnSpawn.
  virtual void JobOnSpawn() {}
  // Starts the server upkeep routine.
  virtual void Maintenance() {}
  virtual void ResetAI() {}
  // The behaviour state (a StateIndex value).
  virtual void SetState(int /*stateIndex*/) {}
  virtual void SvStopInventory(bool /*sendToSelf*/) {}
  virtual void SvMinigameStop(bool /*sendToSelf*/) {}
  // Ends a phone call with the current call target.
  virtual void CleanupCall() {}
  // The character following this player, or null.
  virtual ShPlayer* Follower() const { return nullptr; }
  virtual void ClearLeader() {}
  // Destroys the goal and self markers.
  virtual void DestroyMarkers() {}

  // Mounting and moving.
  // Moves the player to a place (parent) and tells the clients.
  virtual void SvSetParent(engine::Transform* /*parent*/) {}
  // The move mode of the behaviour state (StateMoveMode), and setting it.
  virtual uint8_t StateMoveMode() const { return 0; }
  virtual void SvUpdateMode(uint8_t /*mode*/) {}

  // Crimes and witnesses.
  // This witness no longer counts the offender among its witnessed players.
  virtual void RemoveWitnessedPlayer(ShPlayer* /*offender*/) {}
  virtual void SvAddCrime(uint8_t /*crimeIndex*/, ShPlayer* /*victim*/) {}

  // Equipment (item moves).
  // The consume service: true when the consumable was taken.
  virtual bool SvConsume(ShConsumable* /*item*/, ShPlayer* /*healer*/) { return false; }
  // Worn, fitted or held items no longer carried revert to the empty ones.
  virtual void CheckServerEquipment(int32_t /*itemIndex*/) {}
  // Empties the queue of previous equipables (end of an equip delay).
  virtual void ClearPrevEquipables() {}
  // The job group of the player's job (a GroupIndex value).
  virtual int JobGroupIndex() const { return 0; }

  // Usables (restraints, restrained hands, detonators).
  // Puts the restrained item into the player's hands (event 525).
  virtual void Restrain(ShPlayer* /*initiator*/, ShRestrained* /*restrained*/) {}
  // Sends the player to jail (event 515); the fine, 0 when nothing happened.
  virtual int SvGoToJail() { return 0; }
  // The free request on the restrained player of that ID (event 526).
  virtual void SvFree(int32_t /*playerID*/) {}
  // Timed actions: the request to hold an equipable (the tool of an action).
  virtual void SvTrySetEquipable(int32_t /*equipableIndex*/, bool /*stopQuickswitch*/) {}
  // The entities the player spawned (placed, thrown), in spawn order.
  virtual std::vector<ShEntity*> SpawnedEntities() const { return {}; }
};

}  // namespace qw
