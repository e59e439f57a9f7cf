// The server half of every entity: its server state, its initialisation
// and destruction on the server (with the respawn it schedules), the
// private entities' subscribers, and the send path of nearly every
// server-to-client message: Send writes a message once into the shared
// writer and routes it to a recipient set computed from this entity; every
// receiver gets a packet of the same bytes. A joining player's reliable
// messages are held in its packet queue until its client is ready; its
// other messages are dropped.
// Main thread only, on a server. The server core creates entities; server
// players, entity classes and plugins send through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/time/Routine.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/Sector.h"
#include "entities/core/SectorWindow.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShEntity.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/ClPacket.h"
#include "foundation/CustomData.h"
#include "foundation/Enums.h"
#include "foundation/IDCollection.h"
#include "foundation/ItemOption.h"
#include "foundation/PacketInfo.h"
#include "foundation/SharedWriterGuard.h"
#include "foundation/SvSendType.h"
#include "foundation/messages/ToClient.h"

namespace qw {

class PlaceEntity;
class ShPlayer;

// A send type without a routing entry (outside 0 to 4, or before
// Initialize). Nothing was sent.
class SendRoutingError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class SvEntity : public engine::Component {
 public:
  using Routing = void (SvEntity::*)(Channel);
  static constexpr int kSendTypes = 5;

  SvEntity();
  ~SvEntity() override;

  ShEntity* entity = nullptr;
  engine::Handle<ShPlayer> spawner;
  engine::Handle<ShPlayer> thrower;
  // Null for a public entity; the players allowed to know a private one.
  std::unique_ptr<IDCollection<ShPlayer>> subscribers;
  EntityCoreService* svManager = nullptr;
  SectorWindow localSectors;
  // By SvSendType; empty until Initialize.
  std::array<Routing, kSendTypes> sender{};
  Sector* sector = nullptr;
  std::string data;
  bool randomSpawn = false;
  uint8_t randomJobIndex = 0;
  int32_t randomWaypointIndex = 0;
  bool respawnable = true;
  bool holdPackets = true;
  std::string videoURL;
  std::vector<PacketInfo> packetQueue;
  float destroyAfter = 0;               // template setting
  bool destroyEmpty = false;            // template setting
  std::vector<ItemOption> itemOptions;  // template setting or map record
  std::unique_ptr<Inventory> defaultItems;
  IDCollection<ShPlayer> spectators;
  SizedArray parameterBlob;  // the activation's animator parameters, refilled in place
  qw::CustomData CustomData;
  engine::Vector3 originalPosition;
  engine::Quaternion originalRotation;
  engine::Handle<engine::Transform> originalParent;
  std::vector<uint8_t> animatorArray;
  std::vector<uint8_t> parameterArray;

  template <class V>
  void VisitFields(V& v) {
    v("destroyAfter", destroyAfter);
    v("destroyEmpty", destroyEmpty);
    v("itemOptions", itemOptions);
  }

  // Set by a player's server half: what the routing needs of a receiver.
  ServerPlayerService* playerService = nullptr;

  // Virtual operations, in slot order (those of the sector window and the
  // timed life of the entity are added by their parts).
  virtual WaypointType WaypointProperty() const { return WaypointType::Player; }
  virtual float RespawnTime() const { return 60; }
  virtual float SpawnRate() const { return 1; }
  // Called when a destroy delay ends.
  virtual void Disappear() {}
  virtual bool CheckUpdatable() const { return false; }
  // Tells the other humans that the entity exists (AddEntity).
  virtual void AddEntityPacket();
  virtual void Initialize();
  virtual void Destroy();
  // Sector window and activation (world/SvEntitySectors.cpp). The AddEntity
  // and ActivateEntity records of every level are listed there: each level
  // writes its base's records, then its own (msg::cl::...Record,
  // msg::cl::...Activation), after what the writer holds.
  virtual void InitializeParameters(MyWriter& record, bool isPlayer);
  virtual void InitializeSectors();
  // The activation records as the entity is now: its EntityID, then the levels'.
  virtual void RefreshActivateArgs(MyWriter& record);
  virtual void SendActivateToOther(ShPlayer* other);
  // Leaves the sectors of the window; with deactivate the humans there are told.
  virtual void RemoveSectors(bool deactivate);
  virtual void SendToSelf(Channel channel);
  virtual void SendToLocal(Channel channel);
  // Answered by the levels above.
  // SvDestroyable overrides it: (type, amount, attacker, collider, source,
  // hit point) raise the damage event.
  virtual void Damage(DamageIndex, float, ShPlayer*, engine::Collider*, engine::Vector3,
                      engine::Vector3) {}
  // SvPhysical overrides it: an impulse on the rigid body.
  virtual void SvForce(engine::Vector3) {}

  // Writes one message from its definition and routes it; a send type
  // without routing throws SendRoutingError before anything is written.
  template <msg::ClMessage M>
  void Send(SvSendType type, Channel channel, const M& message) {
    Routing route = RoutingOf(type);
    SharedWriterGuard::Scope scope;
    msg::Encode(Buffers::writer, message);
    Route(route, channel);
  }
  // Routes the message already in the shared writer.
  void Send(SvSendType type, Channel channel);

  // Runs the routing and hands the shared writer's message to the
  // transport once, as one packet shared by every receiver it found.
  void Route(Routing route, Channel channel);
  // Delivery to one candidate receiver (gathered while a Route runs).
  void SendToPlayer(ShPlayer* receiver, Channel channel);
  void SendToLocalOthers(Channel channel);
  void SendToAll(Channel channel);
  void SendToAllOthers(Channel channel);

  // A player's client is ready: the held messages go out in order, then
  // PlayerReady is raised.
  void ReleaseHeldPackets();

  void AddSubscribedPlayer(ShPlayer* player);
  void RemoveSubscribedPlayer(ShPlayer* player, bool dispatch);

  // The loot roll.
  void AddItemOptions(const std::vector<ItemOption>& options);

  // The main door of the entity's place; null outside.
  PlaceEntity* GetDoor() const;

  // Waits a frame and the delay, then Disappear and Destroy (when the
  // object still exists).
  engine::Routine DestroyDelay(float delay);
  void StartDestroyDelay(float delay);

  // Sector window (world/SvEntitySectors.cpp).
  // The sector of the watched entity: stored, or one not stored yet; null
  // without a watched entity.
  Sector* GetEntitySector();
  // The key of that sector; false without a watched entity.
  bool EntitySectorKey(SectorKey& key) const;
  void NewSector(Sector* next);
  void SameSector();
  void TryAddHuman(Sector* s);
  void TryRemoveHuman(Sector* s);
  void SpawnSector(SectorCell cell);
  void SendDeactivateToOther(ShPlayer* other);
  // The two messages into the shared writer, for one receiver or several:
  // the activation for a receiver in that place, the deactivation for any.
  void WriteActivate(int place);
  void WriteDeactivate();
  // The animator parameter blob of the activation record.
  SizedArray SerializeParameters();
  // The same into a blob the caller keeps (its array is reused).
  void SerializeParameters(SizedArray& out);
  // The server core's sector table and services; null without a server manager.
  EntityLifeService* LifeService() const;

  // Life on the server (world/SvEntityLife.cpp).
  virtual void SvRestore(engine::Vector3 position, engine::Quaternion rotation, int placeIndex);
  virtual void ResetOriginal();
  void SvRelocate(engine::Vector3 position, engine::Quaternion rotation, engine::Transform* parent);
  void SvRelocate(engine::Transform* node, engine::Transform* parent);
  virtual void SvSetParent(engine::Transform* parent);
  virtual void Respawn();
  virtual void Despawn(bool removeSectors);
  virtual void RestockAmount(float fraction);
  virtual void Shop(ShPlayer* customer);
  bool BuyEntity(ShPlayer* buyer);
  void SvAnimatorEnabled(bool enabled);
  void SvAnimatorFloat(const std::string& name, float value);
  void SvAnimatorInt(const std::string& name, int32_t value);
  void SvAnimatorBool(const std::string& name, bool value);
  void SvAnimatorTrigger(const std::string& name);
  // The state blob of AnimatorState: one record per playing layer.
  SizedArray SerializeAnimator();
  void SvStartCustomVideo(const std::string& url);
  void SvStartDefaultVideo(int index);
  void SvStopVideo();
  void SvAddDynamicAction(const std::string& eventName, const std::string& label);
  void SvRemoveDynamicAction(const std::string& eventName);
  // The entities whose windows cover this entity's sector, other than this
  // one. The action may change the sectors: it runs over a copy.
  void LocalEntitiesAll(const std::function<bool(ShEntity*)>& test,
                        const std::function<void(ShEntity*)>& action);
  bool LocalEntitiesOne(const std::function<bool(ShEntity*)>& test,
                        const std::function<void(ShEntity*)>& action);
  template <class C>
  std::vector<C*> GetLocalInRange(float range) {
    std::vector<C*> out;
    if (!sector) return out;
    engine::Vector3 origin = entity->GetOrigin();
    float rangeSqr = range * range;
    for (ShEntity* e : sector->controlled) {
      if (e == entity) continue;
      if (C* c = dynamic_cast<C*>(e); c && (e->GetOrigin() - origin).SqrMagnitude() < rangeSqr)
        out.push_back(c);
    }
    return out;
  }
  // Every destroyable within range takes damage falling off linearly to
  // nothing at the range; free bodies are pushed away with three times it.
  // A player hidden in a mount's interior is spared.
  void ExplosionDamage(float range, float damage, ShPlayer* attacker);
  void SpawnFire();
  float SaturationLevel(WaypointType type, float limit);
  virtual bool IsReachable(const ShPlayer* chaser) const;

 private:
  Routing RoutingOf(SvSendType type) const;
};

}  // namespace qw
