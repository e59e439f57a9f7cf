/*
 * Routes server messages to players and carries an entity through setup, subscription and
 * destruction. Send looks up a routing by send type; Route runs it while SendToPlayer collects
 * connections into one shared list, then hands the message to the transport once. Initialize must
 * run before any Send, since it fills the routing table; it also stores the pose that Destroy uses
 * for a respawn. For a private entity, SendToPlayer drops receivers who are not subscribers.
 */
#include "entities/core/SvEntity.h"

#include "engine/physics/Physics.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "world/Place.h"

namespace qw {

SvEntity::SvEntity() = default;
SvEntity::~SvEntity() = default;

SvEntity::Routing SvEntity::RoutingOf(SvSendType type) const {
  auto i = static_cast<int>(type);
  // The range test must come first, as the value indexes sender; an empty slot means Initialize
  // has not run.
  if (i < 0 || i >= kSendTypes || !sender[i])
    throw SendRoutingError("no routing for send type " + std::to_string(i));
  return sender[i];
}

void SvEntity::Send(SvSendType type, Channel channel) {
  Routing route = RoutingOf(type);
  SharedWriterGuard::Scope scope;
  Route(route, channel);
}

namespace {

// The connections a message being routed goes to: one list, reused, since
// routing never sends another message meanwhile.
struct Receivers {
  std::vector<engine::PeerId> peers;
  bool gathering = false;
};

Receivers& Gathered() {
  static Receivers r;
  return r;
}

}  // namespace

void SvEntity::Route(Routing route, Channel channel) {
  Receivers& r = Gathered();
  // A routing started inside another adds to the outer list, which the outer Route sends; clearing
  // the list here would lose the receivers found so far.
  if (r.gathering || !svManager) {
    (this->*route)(channel);
    return;
  }
  r.peers.clear();
  r.gathering = true;
  // Resets the flag even when the routing throws; left set, it would make later sends collect
  // receivers without sending.
  struct End {
    Receivers& r;
    ~End() { r.gathering = false; }
  } end{r};
  (this->*route)(channel);
  r.gathering = false;
  if (!r.peers.empty()) svManager->SendToConnections(r.peers, channel);
}

void SvEntity::SendToPlayer(ShPlayer* receiver, Channel channel) {
  if (!receiver || !receiver->isHuman) return;
  if (subscribers && !subscribers->Contains(receiver)) return;
  SvEntity* half = receiver->svEntity;
  if (!half) return;
  if (!half->holdPackets) {
    if (!svManager || !half->playerService) return;
    Receivers& r = Gathered();
    if (r.gathering)
      r.peers.push_back(half->playerService->Connection());
    else
      svManager->SendToConnection(half->playerService->Connection(), channel);
  } else if (channel == Channel::Reliable) {
    HoldMessage(half->packetQueue, channel);
  }
}

// Only players receive messages: a player's own half delivers to itself.
void SvEntity::SendToSelf(Channel channel) {
  if (ShPlayer* self = entity->Player()) SendToPlayer(self, channel);
}

void SvEntity::SendToLocal(Channel channel) {
  if (ShPlayer* self = entity->Player()) SendToPlayer(self, channel);
  SendToLocalOthers(channel);
}

void SvEntity::SendToLocalOthers(Channel channel) {
  // A private entity's subscribers may be outside the window, so all humans are tried and
  // SendToPlayer keeps the subscribed ones.
  if (subscribers) {
    SendToAllOthers(channel);
    return;
  }
  for (const auto& [key, s] : localSectors) {
    if (!s) continue;
    // Delivery goes through the human's own half, so this entity's subscribers are not consulted
    // on this path; private entities have already returned above.
    for (ShPlayer* human : s->humans)
      if (human != entity && human->svEntity) human->svEntity->SendToSelf(channel);
  }
}

void SvEntity::SendToAll(Channel channel) {
  for (ShPlayer* p : EntityCollections::Humans()) SendToPlayer(p, channel);
}

void SvEntity::SendToAllOthers(Channel channel) {
  for (ShPlayer* p : EntityCollections::Humans())
    if (p != entity) SendToPlayer(p, channel);
}

void SvEntity::ReleaseHeldPackets() {
  holdPackets = false;
  // The hold is already off and the queue is taken over before sending, so messages sent from now
  // on bypass it. Without a manager or player service the held ones are discarded.
  std::vector<PacketInfo> queue = std::move(packetQueue);
  packetQueue.clear();
  if (svManager && playerService) {
    for (const PacketInfo& info : queue) {
      SharedWriterGuard::Scope scope;
      Buffers::writer.SeekZero();
      Buffers::writer.WriteBytes(info.buffer);
      svManager->SendToConnection(playerService->Connection(), info.channel);
    }
  }
  GameEvents::Raise(GameSourceEvent::PlayerReady, entity);
}

void SvEntity::Initialize() {
  // The order must match the values of SvSendType, which RoutingOf uses as the index.
  sender = {&SvEntity::SendToSelf, &SvEntity::SendToLocal, &SvEntity::SendToLocalOthers,
            &SvEntity::SendToAll, &SvEntity::SendToAllOthers};
  // Member pointers to virtuals dispatch on the object, so a player's
  // overrides are the ones called.
  engine::Transform* mainT = entity->MainT();
  originalPosition = mainT->position();
  originalRotation = entity->GetRotation();
  originalParent = mainT->parent();
  if (ShPlayer* t = thrower.Get()) {
    // A thrown entity must not collide with whoever threw it; for a mounted thrower the mount's
    // colliders are exempted instead of the player's own.
    ShMountable* mount = t->GetMount();
    ShEntity* other = mount ? static_cast<ShEntity*>(mount) : static_cast<ShEntity*>(t);
    for (engine::Collider* a : entity->colliders)
      for (engine::Collider* b : other->colliders) engine::Physics::IgnoreCollision(a, b, true);
  }
  entity->DestroyExtras();
  if (entity->inventoryType != InventoryType::None && !entity->isHuman && !entity->InApartment())
    AddItemOptions(itemOptions);
  AddEntityPacket();
  GameEvents::Raise(GameSourceEvent::EntityInitialize, entity);
}

void SvEntity::Destroy() {
  // A false result ends the call before the event, the respawn and the return of the ID.
  if (!EntityCollections::RemoveEntity(entity)) return;
  GameEvents::Raise(GameSourceEvent::EntityDestroy, entity);
  if (ShPlayer* s = spawner.Get(); s && s->svEntity && s->svEntity->playerService)
    s->svEntity->playerService->RemoveSpawnedEntity(entity);
  entity->ClearAllViewers();
  RemoveSectors(false);
  // Must precede clearing the subscribers, since SendToPlayer drops receivers missing from a
  // private entity's list.
  Send(SvSendType::AllOthers, Channel::Reliable, msg::cl::DestroyEntity{entity->ID});
  if (subscribers) {
    for (ShPlayer* p : *subscribers)
      if (p->svEntity && p->svEntity->playerService)
        p->svEntity->playerService->RemoveSubscribedEntity(entity);
    subscribers->Clear();
  }
  if (svManager) {
    if (randomSpawn) {
      svManager->RemoveRandomSpawn(randomJobIndex, randomWaypointIndex, entity);
    } else if (!entity->isHuman && respawnable) {
      engine::Transform* parent = originalParent.Get();
      svManager->AddNewEntityDelay(entity->index, parent ? parent->GetSiblingIndex() : 0,
                                   originalPosition, originalRotation, true, RespawnTime());
    }
    // Comes last, because the destroy message above still names the entity by this ID.
    svManager->ReturnID(entity->ID);
  }
}

void SvEntity::AddSubscribedPlayer(ShPlayer* player) {
  if (!player || !subscribers || subscribers->Contains(player)) return;
  subscribers->Add(player);
  if (player->svEntity) {
    // The entity's own records follow AddEntity in the same writer, so one message carries both;
    // the Send below routes what is already written.
    msg::Encode(Buffers::writer, msg::cl::AddEntity{});
    InitializeParameters(Buffers::writer, false);
    player->svEntity->Send(SvSendType::Self, Channel::Reliable);
  }
  SendActivateToOther(player);
  if (player->svEntity && player->svEntity->playerService)
    player->svEntity->playerService->AddSubscribedEntity(entity);
}

void SvEntity::RemoveSubscribedPlayer(ShPlayer* player, bool dispatch) {
  if (!player || !subscribers) return;
  if (dispatch && player->svEntity) {
    player->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::DestroyEntity{entity->ID});
    if (player->svEntity->playerService)
      player->svEntity->playerService->RemoveSubscribedEntity(entity);
  }
  subscribers->Remove(player);
  // With the last subscriber gone, no player may know the entity any more, so one that does not
  // respawn is destroyed.
  if (!respawnable && subscribers->empty()) entity->Destroy();
}

void SvEntity::AddItemOptions(const std::vector<ItemOption>& options) {
  for (const ItemOption& option : options) {
    float r = Util::RandomValue();
    // The comparison is strict: a chance of 0.25 passes on a roll of 0.1 and fails on 0.25.
    // Options roll separately, so several may be granted.
    if (!(option.chance > r)) continue;
    int amount = option.minCount == option.maxCount
                     ? option.minCount
                     : Util::RandomRange(option.minCount, option.maxCount);
    if (amount > 0)
      entity->TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex(option.itemName), amount, true);
  }
}

PlaceEntity* SvEntity::GetDoor() const {
  if (entity->IsOutside()) return nullptr;
  Place* place = entity->GetPlace();
  return place ? place->mainDoor() : nullptr;
}

engine::Routine SvEntity::DestroyDelay(float delay) {
  co_await engine::NextFrame{};
  co_await engine::WaitSeconds{delay};
  // Checked after the waits, as the object may have been destroyed meanwhile.
  if (entity && !entity->Go()->destroyed()) {
    Disappear();
    entity->Destroy();
  }
}

void SvEntity::StartDestroyDelay(float delay) { StartRoutine(DestroyDelay(delay)); }

}  // namespace qw
