/*
 * Carries the server manager's calls over to the player objects: it fills the message handler
 * table, runs player commands, creates players in the world, and walks the humans to send, save or
 * chat. Both spawn paths go through MakePlayer, which checks and creates the object and copies the
 * connection's data onto it; the caller then registers the player with AddNewEntityExisting before
 * giving it saved data or a starting outfit. The connected-player and account registries are
 * shared state, read before anything is created. Making a PlayerParts also installs the lookups
 * that permission groups use for address, job name and job group.
 */
#include "server/player/PlayerParts.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Markers.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/Group.h"
#include "server/plugin/Job.h"
#include "server/plugin/JobInfo.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/TemplateClasses.h"

namespace qw {

using engine::Log;

void RegisterServerPlayerClasses() {
  // The second argument is picked by its position in kEntityCoreClasses, so reordering that table
  // changes what SvPlayer is registered with.
  TemplateClasses::Instance().Register<SvPlayer>("Quenwick.Entities.SvPlayer",
                                                 kEntityCoreClasses[11]);
}

void RegisterServerTemplateClasses() {
  RegisterEntityClasses();
  RegisterMapObjectClasses();
  RegisterTriggerClasses();
  RegisterHazardClasses();
  RegisterItemClasses();
  RegisterTransportClasses();
  RegisterServerPlayerClasses();
}

// ---- permission group keys -------------------------------------------------------

void InstallGroupMemberKeys() {
  // These lambdas capture nothing and are assigned, not appended, so installing them again only
  // replaces them with the same ones. A player who lacks the value yields nullopt.
  GroupManager::Keys.address = [](const ShPlayer& p) -> std::optional<std::string> {
    const SvPlayer* sv = SvPlayer::Of(&p);
    if (!sv || !sv->connection) return std::nullopt;
    std::string address = sv->AddressText();
    // Empty text becomes nullopt, so a group sees "no address" instead of an empty key to compare
    // with.
    if (address.empty()) return std::nullopt;
    return address;
  };
  GroupManager::Keys.jobName = [](const ShPlayer& p) -> std::optional<std::string> {
    const SvPlayer* sv = SvPlayer::Of(&p);
    if (!sv || !sv->job || !sv->job->info) return std::nullopt;
    return sv->job->info->shared.jobName;
  };
  GroupManager::Keys.jobGroup = [](const ShPlayer& p) -> std::optional<std::string> {
    const SvPlayer* sv = SvPlayer::Of(&p);
    if (!sv || !sv->job || !sv->job->info) return std::nullopt;
    // The key is the group's name as text, not its enum number, so renaming an enum entry changes
    // what group members are compared with.
    return std::string(Name(sv->job->info->shared.groupIndex));
  };
}

PlayerParts::PlayerParts() { InstallGroupMemberKeys(); }

// ---- the handler table ---------------------------------------------------------

void PlayerParts::AddHandlers(ClientHandlers& handlers) {
  for (const ClientMessageRow& row : kClientMessages) {
    // The manager has marked the handshake's ids: the loop answers them.
    if (row.needs != MessageNeeds::Player || !row.handler) continue;
    // Handler and permission are captured by value, so the stored lambda doesn't depend on the
    // row. The permission test comes before the handler decodes anything, so a refused message
    // leaves its fields unread in the shared reader.
    handlers.Add(row.id, [handler = row.handler, permission = row.permission](ShPlayer& sender) {
      auto* sv = dynamic_cast<SvPlayer*>(sender.svEntity);
      if (!sv) throw std::runtime_error("the sender has no server player");
      // Refused without an answer, as an operation refuses one.
      if (permission && !GroupManager::HasPermissionQW(sender, *permission)) return;
      handler(*sv);
    });
  }
}

namespace {

using Values = std::span<const CommandValue>;
using PlayerCommandBody = void (*)(SvPlayer&, Values);

// The three readers below never fail: an index past the end or a value of another type gives null,
// 0 or empty text. With only a player in the values, Kick's TextAt(v, 1) finds 1 < 1 false and
// passes an empty reason. The operations must therefore cope with these defaults.
ShPlayer* PlayerAt(Values v, std::size_t i) {
  auto* const* p = i < v.size() ? std::get_if<ShPlayer*>(&v[i]) : nullptr;
  return p ? *p : nullptr;
}
int IntAt(Values v, std::size_t i) {
  auto* n = i < v.size() ? std::get_if<int>(&v[i]) : nullptr;
  return n ? *n : 0;
}
std::string TextAt(Values v, std::size_t i) {
  auto* t = i < v.size() ? std::get_if<std::string>(&v[i]) : nullptr;
  return t ? *t : std::string();
}

// The built-in commands that are the server player's operations, by name.
const std::map<std::string, PlayerCommandBody, std::less<>>& PlayerCommands() {
  // Built on the first call and kept from then on. The positions passed to the readers are each
  // command's argument order, so they must agree with the order in which the command's values are
  // supplied. Names match exactly, including case.
  static const std::map<std::string, PlayerCommandBody, std::less<>> commands{
      {"Help", [](SvPlayer& p, Values) { p.SvHelp(); }},
      {"Ping", [](SvPlayer& p, Values) { p.SvPing(); }},
      {"PingAll", [](SvPlayer& p, Values) { p.SvPingAll(); }},
      {"PlayerRecords", [](SvPlayer& p, Values) { p.SvPlayerRecords(); }},
      {"BanRecords", [](SvPlayer& p, Values) { p.SvBanRecords(); }},
      {"Kick", [](SvPlayer& p, Values v) { p.SvKick(PlayerAt(v, 0), TextAt(v, 1)); }},
      {"Ban", [](SvPlayer& p, Values v) { p.SvBan(PlayerAt(v, 0), TextAt(v, 1)); }},
      {"BanAccount", [](SvPlayer& p, Values v) { p.SvBanAccount(TextAt(v, 0), TextAt(v, 1)); }},
      {"DeleteAccount", [](SvPlayer& p, Values v) { p.SvDeleteAccount(TextAt(v, 0)); }},
      {"UnbanIP", [](SvPlayer& p, Values v) { p.SvUnbanIP(TextAt(v, 0)); }},
      {"Restrain", [](SvPlayer& p, Values v) { p.SvRestrain(PlayerAt(v, 0)); }},
      {"Teleport", [](SvPlayer& p, Values v) { p.SvTeleport(PlayerAt(v, 0)); }},
      {"Summon", [](SvPlayer& p, Values v) { p.SvSummon(PlayerAt(v, 0)); }},
      {"RemoveJob", [](SvPlayer& p, Values v) { p.SvRemoveJob(PlayerAt(v, 0)); }},
      {"Heal", [](SvPlayer& p, Values v) { p.SvHeal(PlayerAt(v, 0)); }},
      {"ClearCrimes", [](SvPlayer& p, Values v) { p.SvClearCrimes(PlayerAt(v, 0)); }},
      {"Spectate", [](SvPlayer& p, Values v) { p.SvSpectateCommand(PlayerAt(v, 0)); }},
      {"StopServer", [](SvPlayer& p, Values) { p.SvStopServer(); }},
      {"GodMode", [](SvPlayer& p, Values) { p.SvGodMode(); }},
      {"VoteStart", [](SvPlayer& p, Values v) { p.SvStartVote(IntAt(v, 0), IntAt(v, 1)); }},
  };
  return commands;
}

}  // namespace

void PlayerParts::PlayerCommand(SvManager&, const std::string& name, ShPlayer& caller,
                                std::span<const CommandValue> values) {
  auto* sv = dynamic_cast<SvPlayer*>(caller.svEntity);
  if (!sv) return;
  const auto& commands = PlayerCommands();
  // A name missing from the table isn't an error for the server: it is logged and the caller is
  // told.
  if (auto it = commands.find(name); it != commands.end()) {
    it->second(*sv, values);
    return;
  }
  Log::Warn("[SVR] Not built yet: the server player's /{} command", name);
  SendGameMessage(caller, "/" + name + " is not available on this server yet");
}

// ---- spawning ----------------------------------------------------------------------

SvPlayer* PlayerParts::MakePlayer(SvManager& manager, const std::string& templateName,
                                  ConnectionData& c, engine::Transform* place,
                                  engine::Vector3 position, engine::Quaternion rotation) {
  // All refusals up to the template lookup happen before Instantiate, so they leave nothing in the
  // scene. A null place is refused here too, which lets callers pass on a failed place lookup
  // unchecked.
  SceneManager* scene = SceneManager::Current();
  if (!scene || !place) return nullptr;
  // One player per connection and per account: a second one would take
  // over the first one's registry entries.
  if (manager.connectedPlayers.contains(c.connection)) {
    Log::Error("[SVR] The connection of {} has a player already", c.username);
    return nullptr;
  }
  if (EntityCollections::Accounts().contains(c.username)) {
    Log::Error("[SVR] {} is in the game already", c.username);
    return nullptr;
  }
  auto t = scene->GetEntity(templateName);
  engine::GameObject* object = t ? scene->Instantiate(t, place, position, rotation) : nullptr;
  if (!object) return nullptr;
  object->SetName(t->name());
  auto* player = object->GetComponent<ShPlayer>();
  auto* sv = object->GetComponent<SvPlayer>();
  if (!player || !sv) {
    Log::Error("[SVR] {} is not a player template with a server player", templateName);
    // The object is already in the scene by now, so it has to be destroyed before giving up.
    object->scene()->Destroy(object);
    return nullptr;
  }
  // The connection's parameters.
  player->isHuman = true;
  sv->connection = c.connection;
  sv->passwordHash = c.passwordHash;
  // This takes the digest, while the field above takes the connection's passwordHash; the two
  // aren't interchangeable. The value lasts only for a new player, since SpawnSavedPlayer replaces
  // the whole of PlayerData afterwards.
  sv->PlayerData.PasswordHash = c.passwordDigest;
  sv->language = c.languageIndex;
  sv->deviceID = c.deviceID;
  player->profile = Util::CleanProfile(c.profileURL);
  player->username = c.username;
  return sv;
}

bool PlayerParts::SpawnSavedPlayer(SvManager& manager, const User& playerData,
                                   ConnectionData& connectionData, const std::string& templateName,
                                   const SavedPlacement& placement) {
  SceneManager* scene = SceneManager::Current();
  if (!scene) return false;
  engine::Transform* place = nullptr;
  engine::Vector3 position;
  engine::Quaternion rotation;
  if (placement.savedPose) {
    // The cast lets one comparison cover both ends: a negative index turns into a huge unsigned
    // number and fails the size test. The place is then null and MakePlayer refuses the spawn.
    Place* p = static_cast<std::size_t>(placement.placeIndex) < scene->places.size()
                   ? scene->places[static_cast<std::size_t>(placement.placeIndex)].get()
                   : nullptr;
    place = p && p->object() ? p->object()->transform() : nullptr;
    position = placement.position;
    rotation = placement.rotation;
  } else {
    // The template's own local pose in the exterior.
    place = scene->ExteriorT();
    auto t = scene->GetEntity(templateName);
    if (!t || !place) return false;
    // The template's pose is local to the exterior, while MakePlayer gets a world pose as in the
    // other branch. The place's rotation must stand on the left of the product, so that the local
    // one is applied within it.
    position = place->TransformPoint(t->root().position);
    rotation = place->rotation() * engine::Quaternion::Euler(t->root().rotation);
  }
  SvPlayer* sv = MakePlayer(manager, templateName, connectionData, place, position, rotation);
  if (!sv) return false;
  // Must follow MakePlayer, which writes into PlayerData itself; the saved record wins.
  sv->PlayerData = playerData;
  if (playerData.Character.CustomData) sv->CustomData = *playerData.Character.CustomData;
  // Falls back to the component lookup when the server half's player pointer isn't set yet.
  ShPlayer* player = sv->player ? sv->player : sv->GetComponent<ShPlayer>();
  manager.AddNewEntityExisting(player, true);
  // The player is registered before the routine starts. The return value reports that the player
  // was created and the routine handed over, not how applying the data went.
  manager.StartRoutine(SvPlayer::ApplyPlayerData(manager, engine::Handle<ShPlayer>(player)));
  return true;
}

bool PlayerParts::SpawnNewPlayer(SvManager& manager, ConnectionData& connectionData,
                                 const std::string& skinName, std::size_t spawnIndex,
                                 const Persistent* persistent) {
  // An index past the list and a spawn location that no longer resolves both end as a null
  // transform, so the spawn fails before anything is created.
  SpawnLocation* spawn = spawnIndex < manager.spawnLocations.size()
                             ? manager.spawnLocations[spawnIndex].Get()
                             : nullptr;
  engine::Transform* at = spawn ? spawn->gameObject()->transform() : nullptr;
  if (!at) return false;
  SvPlayer* sv =
      MakePlayer(manager, skinName, connectionData, at->parent(), at->position(), at->rotation());
  if (!sv) return false;
  // Has to be set before the outfit loop, which reads the choices from the player and not from the
  // connection.
  sv->wearableIndices = connectionData.wearableIndices;
  ShPlayer* player = sv->GetComponent<ShPlayer>();
  manager.AddNewEntityExisting(player, true);
  // The outfit chosen at registration: per wearable option the chosen
  // entry, the last one for an index past the list; an empty option is
  // skipped.
  for (std::size_t slot = 0; slot < player->wearableOptions.size(); ++slot) {
    const auto& names = player->wearableOptions[slot].wearableNames;
    if (names.empty()) continue;
    // With 4 names, a chosen index of 9 gives min(9, 3) = 3, the last entry; a slot with no choice
    // sent takes entry 0. The subtraction relies on the empty check above, as size() - 1 would
    // wrap around for an empty list.
    const std::size_t chosen =
        slot < sv->wearableIndices.size()
            ? std::min<std::size_t>(sv->wearableIndices[slot], names.size() - 1)
            : 0;
    sv->AddSetWearable(Util::GetPrefabIndex(names[chosen]));
  }
  // A new player starts in the first job of the list; with no jobs loaded the step is skipped.
  if (manager.api && !manager.api->Jobs.empty())
    sv->SvSetJob(manager.api->Jobs.front(), false, false);
  sv->AddItemOptions(manager.settings.startItems);
  if (persistent) sv->LoadPersistentData(*persistent);
  // Comes last, once outfit, job, start items and any persistent data are in place.
  sv->RecordPlayer();
  return true;
}

// ---- the humans ---------------------------------------------------------------------

void PlayerParts::ForEachHuman(const std::function<void(HumanRoute&)>& send) {
  for (ShPlayer* p : EntityCollections::Humans()) {
    auto* sv = dynamic_cast<SvPlayer*>(p->svEntity);
    if (!sv || !sv->connection) continue;
    // The route lives for one pass of the loop and points at the player's own connection and
    // queue, so the callback mustn't keep it. Humans without a connection are passed over.
    HumanRoute route{*sv->connection, sv->holdPackets, &sv->packetQueue};
    send(route);
  }
}

void PlayerParts::DestroyPlayer(ShPlayer& player) {
  // The check makes a repeated call for the same player do nothing.
  if (!player.destroyed()) player.Destroy();
}

void PlayerParts::SaveAllPlayers() {
  // The players are gathered first, so a Save that changes the set of humans can't disturb the
  // walk over it.
  std::vector<SvPlayer*> humans;
  for (ShPlayer* p : EntityCollections::Humans())
    if (auto* sv = dynamic_cast<SvPlayer*>(p->svEntity)) humans.push_back(sv);
  for (SvPlayer* sv : humans) {
    // The try sits inside the loop, so one player's failed save is logged and the rest are still
    // saved.
    try {
      sv->Save();
    } catch (const std::exception& e) {
      Log::Error("[SVR] Error on Save: {}", e.what());
    }
  }
}

void PlayerParts::ChatSendToAll(const std::string& message) {
  for (ShPlayer* p : EntityCollections::Humans())
    if (auto* sv = dynamic_cast<SvPlayer*>(p->svEntity)) sv->SendGameMessage(message);
}

}  // namespace qw
