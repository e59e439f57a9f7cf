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

#include "engine/math/Vector.h"
#include "engine/net/NetHost.h"
#include "foundation/Enums.h"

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
class Place;
class Waypoint;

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
  // The behaviour state (a StateIndex value); false when it could not be entered.
  virtual bool SetState(int /*stateIndex*/) { return false; }
  // Jobs: a character told to stop stays stopped through behaviour resets.
  virtual bool Stopped() const { return false; }
  virtual void SetStopped(bool /*stopped*/) {}
  virtual void SvStopInventory(bool /*sendToSelf*/) {}
  // The clean-up's close (death, despawn, leaving): the same, but a player
  // searched at that moment obstructs nobody.
  virtual void CloseInventoryForCleanUp() { SvStopInventory(false); }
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

  // Transports.
  // Asks to leave the current mount (raises the dismount event).
  virtual void SvDismount() {}
  // The entity a computer-controlled character chases, or null.
  virtual ShEntity* TargetEntity() const { return nullptr; }
  // Waypoint following: the next waypoint's position (false without one),
  // moving on to a neighbour of it, and turning the view along a direction.
  virtual bool NextWaypoint(engine::Vector3& /*position*/) const { return false; }
  virtual void UpdateNextWaypoint() {}
  virtual void LookAt(engine::Vector3 /*direction*/) {}

  // Guns, launchers and placeables.
  // The behaviour state of a computer-controlled character (a StateIndex
  // value); -1 where none runs.
  virtual int CurrentState() const { return -1; }
  // The equip request (raises PlayerSetEquipable).
  virtual void SvSetEquipable(int32_t /*equipableIndex*/) {}
  // Binds the held copy of that equipable anew and tells the local clients.
  virtual void SvForceEquipable(int32_t /*equipableIndex*/) {}
  // The player may place an entity now: the placement rate limit and, in
  // its own apartment, the apartment's item limit.
  virtual bool ServerPlacement() { return true; }
  // An injury (raises PlayerInjury); area effects of thrown objects.
  virtual void SvAddInjury(BodyPart /*part*/, BodyEffect /*effect*/, uint8_t /*amount*/) {}

  // Health.
  // The healer's job learns that it healed the entity.
  virtual void JobOnHealEntity(ShEntity* /*target*/) {}

  // Zones.
  // Puts the player back on the job it spawned with.
  virtual void SvResetJob() {}

  // ---- NPC paths, waypoints and behaviour states ----
  // Puts a computer-controlled player into the world (SvPlayer::SpawnBot);
  // node is the waypoint it starts walking at, or null.
  virtual void SpawnBot(engine::Vector3 /*position*/, engine::Quaternion /*rotation*/,
                        Place* /*place*/, Waypoint* /*node*/, ShPlayer* /*spawner*/,
                        ShMountable* /*mount*/, ShPlayer* /*enemy*/) {}
  // The corners of the last path found; null while none is found yet or a
  // search is running. The index of the next corner to reach.
  virtual const std::vector<engine::Vector3>* PathCorners() const { return nullptr; }
  virtual int PathNodeIndex() const { return 0; }
  virtual void SetPathNodeIndex(int /*index*/) {}
  // Whether the path crosses an off-mesh link.
  virtual bool PathHasNodeLink() const { return false; }
  // The graph node being walked to (false without one), and moving on to
  // a random node connected to it.
  virtual bool NextNode(engine::Vector3& /*position*/) const { return false; }
  virtual void UpdateNextNode() {}
  // The brain's operations the states and walkers call (the brain's defaults
  // until it is there): aim straight at the target, turn toward a rotation,
  // the target's validity (a stale one is dropped), attacking a target.
  virtual void AimSimple() {}
  virtual void LookAt(engine::Quaternion /*rotation*/) {}
  virtual bool IsTargetValid() { return false; }
  // Remembers the target's origin as where it was last seen.
  virtual void ResetTargetPosition() {}
  virtual bool SetAttackState(ShEntity* /*target*/) { return false; }
  // The stop pose (the pointed location with a leader, else the spawn
  // origin), whether the player is off it, and putting it back there.
  virtual bool IsOffOrigin() const { return false; }
  virtual engine::Vector3 StopPosition() const { return {}; }
  virtual engine::Quaternion StopRotation() const { return {}; }
  virtual engine::Transform* StopParent() const { return nullptr; }
  // Aiming and firing: a ballistic aim at the target (false: a plain aim
  // was taken), the point that aim leads to, and reloading or firing.
  virtual bool AimSmart() { return false; }
  virtual engine::Vector3 PredictedTarget() const { return {}; }
  virtual void FireLogic() {}
};

}  // namespace qw
