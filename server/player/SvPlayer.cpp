// SvPlayer: initialisation and destruction, send routing, the player's
// records, the join stream and the release of held messages.
#include "server/player/SvPlayer.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Door.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/SvTransport.h"
#include "foundation/DeltaInv.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "foundation/PacketInfo.h"
#include "foundation/SharedWriterGuard.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPlayer.h"
#include "server/SvManager.h"
#include "server/player/State.h"
#include "server/plugin/Group.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

SvPlayer* SvPlayer::Of(const ShPlayer* p) {
  return p ? dynamic_cast<SvPlayer*>(p->svEntity) : nullptr;
}

int SvPlayer::GroupOf(const ShPlayer* p) {
  return p && p->svPlayer ? p->svPlayer->JobGroupIndex() : static_cast<int>(GroupIndex::Citizen);
}

SvPlayer::SvPlayer() {
  playerService = this;
  OnCreated();
}
SvPlayer::~SvPlayer() = default;

void SvPlayer::OnCreated() { PlayerData = User{}; }

SvManager* SvPlayer::Manager() const { return dynamic_cast<SvManager*>(svManager); }

// The limiter is given unscaled time, so a changed time scale does not alter how often warnings
// pass. The number it reports as held back is logged as one line before the answer is returned.
bool SvPlayer::MayWarn() {
  int heldBack = 0;
  const bool allowed = warnings_.Allow(engine::Time::Get().unscaledTime(), heldBack);
  if (heldBack > 0)
    Log::Warn("[SVR] {0} more warnings about {1} held back", heldBack, player->username);
  return allowed;
}

bool SvPlayer::IsHuman() const { return player && player->isHuman && connection.has_value(); }

std::string SvPlayer::AddressText() const {
  SvManager* manager = Manager();
  engine::NetHost* host = manager ? manager->Host() : nullptr;
  return host && connection ? host->Address(*connection) : std::string();
}

// ---- the entity sets ---------------------------------------------------------

void SvPlayer::AddSpawnedEntity(ShEntity* entity) {
  if (entity) spawnedEntities.Add(entity);
}
void SvPlayer::RemoveSpawnedEntity(ShEntity* entity) {
  if (entity) spawnedEntities.Remove(entity);
}
// A copy, so the caller can go on iterating while entities are added to or removed from the set.
std::vector<ShEntity*> SvPlayer::SpawnedEntities() const {
  std::vector<ShEntity*> out;
  out.reserve(spawnedEntities.Count());
  for (ShEntity* e : spawnedEntities) out.push_back(e);
  return out;
}
void SvPlayer::JobOnSpawn() {
  if (job) job->OnSpawn();
}
void SvPlayer::AddSubscribedEntity(ShEntity* entity) {
  if (entity) subscribedEntities.Add(entity);
}
void SvPlayer::RemoveSubscribedEntity(ShEntity* entity) {
  if (entity) subscribedEntities.Remove(entity);
}

int SvPlayer::JobIndex() const { return job && job->info ? job->info->shared.jobIndex : 0; }

// ---- small operations ----------------------------------------------------------

void SvPlayer::SendGameMessage(const std::string& message) {
  if (Util::Trim(message).empty()) return;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::GameMessage{message});
}

void SvPlayer::DisplayName(const std::string& username) {
  GameEvents::Raise(GameSourceEvent::PlayerDisplayName, player, username);
}

void SvPlayer::SvUpdateDisplayName(const std::string& displayName) {
  // Stored before sending, so a record built later by InitializeParameters carries the same name
  // to players that join afterwards.
  player->displayName = displayName;
  Send(SvSendType::All, Channel::Reliable, msg::cl::DisplayName{player->ID, displayName});
}

void SvPlayer::SendServerInfo() { GameEvents::Raise(GameSourceEvent::PlayerServerInfo, player); }

void SvPlayer::ExecuteCS(const std::string& expression) {
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ExecuteCS{expression});
}

void SvPlayer::ExecuteJS(const std::string& expression) {
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ExecuteJS{expression});
}

void SvPlayer::SendPermissions() {
  // Byte i answers PermEnum i with 1 or 0. The whole list is rebuilt and sent on every call, so
  // the client needs no separate message for a single changed permission.
  permissionBytes_.assign(kPermEnumCount, 0);
  for (int i = 0; i < kPermEnumCount; ++i)
    permissionBytes_[static_cast<std::size_t>(i)] =
        GroupManager::HasPermissionQW(*player, static_cast<PermEnum>(i)) ? 1 : 0;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Permissions{permissionBytes_});
}

namespace {}  // namespace

// ---- virtual operations ----------------------------------------------------------

float SvPlayer::RespawnTime() const { return player && player->isHuman ? 10.0f : 40.0f; }

float SvPlayer::SpawnRate() const { return job ? job->GetSpawnRate() : 0.0f; }

// Squared distances: 5 units under water, 1.5 units otherwise and also when no player is set.
float SvPlayer::WaypointRangeSqr() const { return player && player->isUnderwater ? 25.0f : 2.25f; }

void SvPlayer::SvSetParent(engine::Transform* parent) {
  SceneManager* scene = SceneManager::Current();
  // Only a move to the exterior clears trespassing; a null parent or any other place leaves it as
  // it was.
  if (scene && parent && parent == scene->ExteriorT()) trespassing = false;
  SvMovable::SvSetParent(parent);
}

void SvPlayer::Respawn() { GameEvents::Raise(GameSourceEvent::PlayerRespawn, player); }

void SvPlayer::Damage(DamageIndex kind, float amount, ShPlayer* attacker,
                      engine::Collider* collider, engine::Vector3 source,
                      engine::Vector3 hitPoint) {
  GameEvents::Raise(GameSourceEvent::PlayerDamage, player, kind, amount, attacker, collider, source,
                    hitPoint);
}

void SvPlayer::Initialize() {
  player = dynamic_cast<ShPlayer*>(entity);
  playerService = this;
  // Routed from the start: a plugin's handler of the events below may send.
  sender = {&SvEntity::SendToSelf, &SvEntity::SendToLocal, &SvEntity::SendToLocalOthers,
            &SvEntity::SendToAll, &SvEntity::SendToAllOthers};
  SvManager* manager = Manager();
  InitializeProgressActions();
  // The first job at rank 0 is the starting point; the random spawn below may replace it.
  if (manager && manager->api && !manager->api->Jobs.empty())
    InitializeJob(manager->api->Jobs.front(), 0);
  if (IsHuman()) {
    if (manager) manager->connectedPlayers[*connection] = player;
    DisplayName(player->username);
    Log::Info("[SVR] {} connected", player->username);
  } else {
    // The name follows from the ID: with 50 names, ID 105 takes index 5, and so does ID 155, so
    // names repeat once there are more characters than names.
    const std::vector<std::string>* names =
        manager && manager->files ? &manager->files->names : nullptr;
    // Without a name list every such player is called by one fixed name.
    DisplayName(names && !names->empty()
                    ? (*names)[static_cast<std::size_t>(player->ID) % names->size()]
                    : std::string("NPC"));
  }
  SvMovable::Initialize();
  if (!player->isHuman) InitializeStates();
  if (IsHuman()) {
    // Held like everything routed to the player until its client is ready.
    SendPermissions();
  } else if (manager) {
    buyerType = &manager->buyerTypes[static_cast<std::size_t>(
        Util::RandomRange(0, static_cast<int>(manager->buyerTypes.size())))];
    // An outfit of its own: one name of each wearable option, at random.
    for (const WearableOptions& option : player->wearableOptions) {
      const auto& names = option.wearableNames;
      if (names.empty()) continue;
      AddSetWearable(Util::GetPrefabIndex(
          names[static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(names.size())))]));
    }
    // The random job is set in place of the first one given above. Its rank is drawn from the
    // job's upgrades, and a job with no upgrades gets rank 0, so no empty range is drawn from.
    if (randomSpawn && manager->api && randomJobIndex < manager->api->Jobs.size()) {
      stop = false;
      spawnJobIndex = randomJobIndex;
      const auto ranks = static_cast<int>(manager->api->Jobs[randomJobIndex]->upgrades.size());
      spawnJobRank = ranks > 0 ? Util::RandomRange(0, ranks) : 0;
      SvTrySetJob(spawnJobIndex, true, false);
    }
  }
  // Raised last, when the base initialisation, states, outfit and job are done, so handlers see
  // the finished player.
  GameEvents::Raise(GameSourceEvent::PlayerInitialize, player);
}

void SvPlayer::Destroy() {
  SvManager* manager = Manager();
  // Raised first, while the job, the entity sets and the connection entry are all still in place
  // for handlers.
  GameEvents::Raise(GameSourceEvent::PlayerDestroy, player);
  if (player->SpecSelf())
    ClearSpectators();
  else if (IsHuman())
    SvSpectate(player);
  // Its votes no longer count, and it leaves the mission.
  if (manager) manager->ForgetVoter(player);
  // The criminals this player saw lose it as their witness.
  ClearWitnessed();
  // Inside an apartment: out through its main door, so it is saved outside.
  if (auto* inside = dynamic_cast<ApartmentPlace*>(player->GetPlace()))
    if (auto* door = dynamic_cast<ShEntity*>(inside->mainDoor()))
      SvEnterDoor(door->ID, player, true);
  if (IsHuman()) {
    Log::Info("[SVR] {} disconnected", player->username);
    // Saving comes after the door exit and before the apartments, spawned entities and job are
    // removed, so the record is made while the player still has them. A standard exception is only
    // logged, because the clean-up below must still run.
    try {
      Save();
    } catch (const std::exception& e) {
      Log::Error("[SVR] Error on Save: {}", e.what());
    }
    std::vector<ApartmentPlace*> copies;
    for (const auto& [apartment, copy] : player->ownedApartments) copies.push_back(copy);
    // In place order, so the indices the clients are told do not depend on
    // where the doors happen to sit in memory.
    std::sort(copies.begin(), copies.end(),
              [](ApartmentPlace* a, ApartmentPlace* b) { return a->GetIndex() < b->GetIndex(); });
    for (ApartmentPlace* copy : copies) CleanupApartment(copy);
    if (manager) manager->connectedPlayers.erase(*connection);
  }
  if (!spawnedEntities.empty()) {
    // Handles rather than pointers: destroying one entity may take another in the list with it,
    // and its handle can then be tested instead of leaving a dangling pointer.
    std::vector<engine::Handle<ShEntity>> copy;
    for (ShEntity* e : spawnedEntities) copy.emplace_back(e);
    for (auto& h : copy)
      if (ShEntity* e = h.Get(); e && !e->destroyed()) e->Destroy();
    spawnedEntities.Clear();
  }
  // A search still running gets no answer; its penalties come off.
  CancelPath();
  if (job) job->RemoveJob();
  job.reset();
  // Its witnesses no longer count it.
  player->ClearCrimes();
  // Its transports go back to their first state, so they are not locked for good.
  {
    const std::vector<ShTransport*> owned(player->ownedTransports.begin(),
                                          player->ownedTransports.end());
    for (ShTransport* t : owned)
      if (!t->destroyed() && t->svTransport) t->svTransport->SvSetTransportOwner(nullptr);
    player->ownedTransports.clear();
  }
  {
    // RemoveSubscribedPlayer may lead back to RemoveSubscribedEntity and alter the set, so a copy
    // is walked; the set is cleared afterwards for whatever is left.
    std::vector<ShEntity*> copy;
    for (ShEntity* e : subscribedEntities) copy.push_back(e);
    for (ShEntity* e : copy)
      if (e->svEntity) e->svEntity->RemoveSubscribedPlayer(player, false);
    subscribedEntities.Clear();
  }
  SvMovable::Destroy();
}

// ---- records ------------------------------------------------------------------------

void SvPlayer::InitializeParameters(MyWriter& w, bool isPlayer) {
  // The base part comes first and the player record is appended, so a reader must take them in
  // this order. isPlayer marks the receiver's own character; the job index is cut to one byte,
  // which holds 0 to 255.
  SvMovable::InitializeParameters(w, isPlayer);
  msg::Append(
      w, msg::cl::PlayerRecord{player->isHuman, isPlayer, player->username, player->displayName,
                               static_cast<std::uint8_t>(JobIndex()), player->profile});
}

void SvPlayer::RefreshActivateArgs(MyWriter& w) {
  SvMovable::RefreshActivateArgs(w);
  ShMountable* held = player->HeldItem();
  ShMountable* mount = player->curMount.Get();
  const std::vector<std::uint8_t> attachments = AttachmentsBlob();
  const std::vector<std::uint8_t> wearables = WearablesBlob();
  ShEquipable* equipable = player->curEquipable.Get();
  const ShUnderbarrel* underbarrel = equipable ? equipable->curUnderbarrel.Get() : nullptr;
  const bool underbarrelOn = underbarrel && underbarrel->Setting();
  // An absent held item or mount is written as 0. The last value has two meanings: with a mount it
  // is the seat, without one the stance index, so the reader must look at the mount ID before
  // using it.
  msg::Append(w, msg::cl::PlayerActivation{
                     held ? held->index : std::int32_t{0}, attachments, underbarrelOn, wearables,
                     player->pointing, player->mode, mount ? mount->ID : std::int32_t{0},
                     mount ? player->seat : static_cast<std::uint8_t>(player->stance.index)});
}

void SvPlayer::AddEntityPacket() {
  SvMovable::AddEntityPacket();
  if (IsHuman())
    if (SvManager* manager = Manager()) {
      // Both routines get a handle, since the player can be destroyed while they wait. One streams
      // the world, the other watches the messages held meanwhile.
      manager->StartRoutine(SendEntityData(*manager, engine::Handle<ShPlayer>(player)));
      manager->StartRoutine(WatchHeldMessages(*manager, engine::Handle<ShPlayer>(player)));
    }
}

engine::Routine SvPlayer::WatchHeldMessages(SvManager& manager, engine::Handle<ShPlayer> handle) {
  for (;;) {
    co_await engine::WaitSeconds{1};
    // The handle is resolved again after each wait. The routine ends by itself once the player is
    // gone, has no connection or no longer holds messages.
    ShPlayer* self = handle.Get();
    auto* sv = self ? dynamic_cast<SvPlayer*>(self->svEntity) : nullptr;
    if (!sv || !sv->connection || !sv->holdPackets) co_return;
    if (sv->packetQueue.size() >= kHeldMessageLimit) {
      Log::Error("[SVR] {0} holds {1} messages and never reported its world built; disconnected",
                 self->username, sv->packetQueue.size());
      manager.Disconnect(*sv->connection, DisconnectTypes::ServerIssue);
      co_return;
    }
  }
}

void SvPlayer::InitializeSectors() { StartRoutine(InitializeSectorsDelay()); }

engine::Routine SvPlayer::InitializeSectorsDelay() {
  // The clock starts after the skipped frame, so the time handed to AddJoinFollowUp covers the
  // sector work alone.
  co_await engine::NextFrame{};
  const auto start = std::chrono::steady_clock::now();
  SvMovable::InitializeSectors();
  if (SvManager* manager = Manager(); manager && IsHuman())
    manager->AddJoinFollowUp(std::chrono::steady_clock::now() - start);
}

// ---- the join stream -------------------------------------------------------------------

engine::Routine SvPlayer::SendEntityData(SvManager& manager, engine::Handle<ShPlayer> handle) {
  // The world goes out through SendToConnection, not through the queue of held messages: first the
  // apartment copies, then the public entities, then the player itself. The peer is copied out
  // because the player may be gone after a wait.
  ShPlayer* self = handle.Get();
  auto* sv = self ? dynamic_cast<SvPlayer*>(self->svEntity) : nullptr;
  if (!sv || !sv->connection) co_return;
  const engine::PeerId peer = *sv->connection;
  // The apartment copies that exist, so the stream's records find their places.
  for (const auto& [interior, handle] : *manager.Apartments()) {
    const ShApartment* apartment = handle.Get();
    if (!apartment || !apartment->svApartment) continue;
    for (const auto& [key, copy] : apartment->svApartment->clones) {
      if (!copy) continue;
      SharedWriterGuard::Scope scope;
      msg::Encode(Buffers::writer, msg::cl::CloneInterior{interior, copy->GetIndex(), key});
      manager.SendToConnection(peer, Channel::Reliable);
    }
  }

  // Every public entity's record as it is now; later changes reach the
  // player through its held messages.
  std::vector<std::uint8_t> records;
  // ends[i] is the offset just past record i. Records of 100, 50 and 70 bytes give 100, 150 and
  // 220, so the second spans 100 to 150. All are gathered without a wait, so they describe one
  // moment.
  std::vector<std::size_t> ends;
  {
    SharedWriterGuard::Scope scope;
    for (ShEntity* e : EntityCollections::Entities()) {
      // Left out are the player itself, whose record follows at the end with isPlayer true,
      // entities with no server part, and entities with their own subscribers, which are not
      // public.
      if (e == self || !e->svEntity || e->svEntity->subscribers) continue;
      Buffers::writer.SeekZero();
      e->svEntity->InitializeParameters(Buffers::writer, false);
      auto bytes = Buffers::writer.Written();
      records.insert(records.end(), bytes.begin(), bytes.end());
      ends.push_back(records.size());
    }
  }

  std::size_t next = 0;
  const std::size_t limit = static_cast<std::size_t>(Util::maxPacketLength);
  while (next < ends.size()) {
    // Over the limit, the stream pauses for a frame and tests again; the connection is checked
    // after each pause because it may have closed.
    if (manager.OverTransferLimit()) {
      co_await engine::NextFrame{};
      if (!manager.Connected(peer)) co_return;
      continue;
    }
    const std::size_t from = next == 0 ? 0 : ends[next - 1];
    // With ends of 600, 1300 and 1500, the first two records need 1301 bytes with the id and fit,
    // while the third would make 1501. So to becomes 2, bytes 0 to 1300 are sent, and the next
    // round starts from 1300.
    std::size_t to = next;
    // Whole records up to 1362 bytes with the id; one record too large
    // for any message goes alone, so the stream never stalls on it.
    while (to < ends.size() && (to == next || 1 + ends[to] - from <= limit)) ++to;
    if (to > next + 1 && 1 + ends[to - 1] - from > limit) --to;
    {
      // The shared writer is held only inside this block, never across a co_await, so other code
      // can use it while the stream pauses.
      SharedWriterGuard::Scope scope;
      msg::Encode(Buffers::writer, msg::cl::AddEntityArray{});
      Buffers::writer.WriteBytes(std::span(records).subspan(from, ends[to - 1] - from));
      manager.SendToConnection(peer, Channel::Reliable);
      manager.IncrementBytesSent();
    }
    next = to;
  }

  // The player may have gone during the pauses, so handle and connection are checked again before
  // its own record is built.
  self = handle.Get();
  sv = self ? dynamic_cast<SvPlayer*>(self->svEntity) : nullptr;
  if (!sv || !manager.Connected(peer)) co_return;
  {
    SharedWriterGuard::Scope scope;
    msg::Encode(Buffers::writer, msg::cl::AddEntity{});
    sv->InitializeParameters(Buffers::writer, true);
    manager.SendToConnection(peer, Channel::Reliable);
  }
  SceneManager* scene = SceneManager::Current();
  // From here messages go through Send, so while holdPackets is set they wait in the queue until
  // Initialized releases them.
  sv->Send(SvSendType::Self, Channel::Reliable,
           msg::cl::TimeInfo{scene ? scene->dayLength : 0.0f, engine::Time::Get().timeScale()});
  if (scene && !scene->defaultEnvironment) {
    const auto d = manager.EnvironmentData();
    sv->Send(SvSendType::Self, Channel::Reliable,
             msg::cl::CustomEnvironment{d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9],
                                        d[10], d[11]});
  }
}

void SvPlayer::Initialized() {
  // A second report finds nothing held and raises nothing.
  if (!holdPackets || readyRaised_) return;
  holdPackets = false;
  // The queue is moved out and then reset, as a moved-from vector has no promised content. Held
  // messages go out in the order they were queued and before PlayerReady, so whatever a handler of
  // that event sends follows them.
  std::vector<PacketInfo> queue = std::move(packetQueue);
  packetQueue = {};
  if (svManager && connection) {
    for (const PacketInfo& info : queue) {
      SharedWriterGuard::Scope scope;
      Buffers::writer.SeekZero();
      Buffers::writer.WriteBytes(info.buffer);
      svManager->SendToConnection(*connection, info.channel);
    }
  }
  // Set before raising, so a report made from within a handler cannot raise the event a second
  // time.
  readyRaised_ = true;
  GameEvents::Raise(GameSourceEvent::PlayerReady, player);
}

}  // namespace qw
