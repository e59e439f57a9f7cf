// SvPlayer: the admin operations (each tests its own permission first and
// is silent without it, so the client's admin menus and the chat commands
// are allowed to the same players), the help and ping listings, the join
// and ban records, and spectating.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShRestrained.h"
#include "entities/items/ShRestraint.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClientAdmin.h"
#include "server/RecordJson.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/Group.h"
#include "world/SceneManager.h"

namespace qw {

using engine::Log;

namespace {

// A null player counts as having no permission, so callers can pass the player field without
// testing it first.
bool Granted(const ShPlayer* player, PermEnum p) {
  return player && GroupManager::HasPermissionQW(*player, p);
}

// The restrained hands of the target's handcuffs (a muzzle for a mob).
ShRestrained* RestrainedHandsOf(const ShPlayer& target) {
  SceneManager* scene = SceneManager::Current();
  const Template* cuffs = target.Handcuffs();
  if (!scene || !cuffs) return nullptr;
  // Two lookups by prefab name: the handcuffs template's name leads to the ShRestraint, whose
  // restrained field names the ShRestrained to return. A break at either step gives null, which
  // SvRestrain logs.
  const auto* restraint = scene->GetEntity<ShRestraint>(Util::GetPrefabIndex(cuffs->name()));
  return restraint ? scene->GetEntity<ShRestrained>(Util::GetPrefabIndex(restraint->restrained))
                   : nullptr;
}

}  // namespace

std::uint8_t SvPlayer::HasPermissionByte(PermEnum p) const { return Granted(player, p) ? 1 : 0; }

std::map<GroupType, std::vector<const Group*>> SvPlayer::Groups() const {
  if (!player) return {};
  return GroupManager::GroupsOf(*player);
}

// Finds the first AccountID group that has this player as a member and remembers its name. Later
// calls skip the scan, so a change of membership does not show here while primary stays set. The
// name is cached rather than the pointer, so the group is looked up afresh on each call. The lock
// covers both the scan and the final lookup.
const Group* SvPlayer::PrimaryGroup() {
  std::lock_guard lock(GroupManager::Mutex());
  if (!primary && player)
    for (const auto& [name, group] : GroupManager::Groups)
      if (group.Type == GroupType::AccountID && group.IsMember(*player)) {
        primary = name;
        break;
      }
  return primary ? GroupManager::Find(*primary) : nullptr;
}

std::uint32_t SvPlayer::Ping() const {
  SvManager* manager = Manager();
  engine::NetHost* host = manager ? manager->Host() : nullptr;
  // A result of 0 can also mean that there is no host or no connection, so SvPing and SvPingAll
  // then show "0ms".
  return host && connection ? host->RoundTripTime(*connection) : 0;
}

// ---- operations on players ------------------------------------------------------------

void SvPlayer::SvKick(ShPlayer* other, const std::string& reason) {
  // Permission is tested before the target, so a player without it does not even get the NPC
  // message.
  if (!Granted(player, PermEnum::Kick)) return;
  if (!other || !other->isHuman) {
    SendGameMessage("Cannot kick NPC");
    return;
  }
  // Nothing is disconnected here: the kick is left to the handlers of the event.
  GameEvents::Raise(GameSourceEvent::PlayerKick, player, other, reason);
}

void SvPlayer::SvBan(ShPlayer* other, const std::string& reason) {
  if (!Granted(player, PermEnum::Ban)) return;
  if (!other || !other->isHuman) {
    SendGameMessage("Cannot ban NPC");
    return;
  }
  // Raises the event and writes no ban record itself, unlike SvBanAccount, which goes to the
  // database directly.
  GameEvents::Raise(GameSourceEvent::PlayerBan, player, other, reason);
}

void SvPlayer::SvRestrain(ShPlayer* other) {
  if (!Granted(player, PermEnum::Restrain)) return;
  if (!other || !other->isHuman || !other->svPlayer) {
    SendGameMessage("Cannot restrain NPC");
    return;
  }
  ShRestrained* hands = RestrainedHandsOf(*other);
  if (!hands) {
    Log::Warn("[SVR] No restrained hands for the handcuffs of {}", other->username);
    return;
  }
  // Called on the target's own SvPlayer, with the admin passed as the first argument.
  other->svPlayer->Restrain(player, hands);
}

void SvPlayer::SvTeleport(ShPlayer* other) {
  if (!Granted(player, PermEnum::Teleport) || !other || !other->GetParent()) return;
  if (!other->isHuman) {
    SendGameMessage("Cannot teleport to NPC");
    return;
  }
  // Moves this player, taking position, rotation and place together from the target. SvSummon is
  // the mirror image: it calls SvRestore on the target with this player's values.
  SvRestore(other->GetPosition(), other->MainT()->rotation(), other->GetPlaceIndex());
}

void SvPlayer::SvSummon(ShPlayer* other) {
  if (!Granted(player, PermEnum::Summon) || !other || !other->GetParent()) return;
  if (!other->isHuman) {
    SendGameMessage("Cannot summon an NPC");
    return;
  }
  if (other->svEntity)
    other->svEntity->SvRestore(player->GetPosition(), player->MainT()->rotation(),
                               player->GetPlaceIndex());
}

void SvPlayer::SvRemoveJob(ShPlayer* other) {
  if (!Granted(player, PermEnum::RemoveJob)) return;
  // A null target, an NPC and a human without an SvPlayer all end up as null here and get the same
  // message.
  SvPlayer* target = other && other->isHuman ? SvPlayer::Of(other) : nullptr;
  if (!target) {
    SendGameMessage("Cannot remove NPC job");
    return;
  }
  // The job is not left empty: the target is put back to the job index it spawned with.
  target->SvTrySetJob(target->spawnJobIndex, true, false);
}

// Unlike kick or teleport, this has no isHuman test, so NPCs can be healed too. The amount offered
// is the admin's maxStat. A target whose svEntity is not an SvDestroyable skips the health step
// but can still have its stats raised and injuries cleared.
void SvPlayer::SvHeal(ShPlayer* other) {
  if (!Granted(player, PermEnum::Heal) || !other) return;
  // Healing stops at the target's own maximum.
  if (auto* destroyable = dynamic_cast<SvDestroyable*>(other->svEntity))
    destroyable->SvHeal(player->maxStat, nullptr);
  if (SvPlayer* target = SvPlayer::Of(other)) {
    target->UpdateStatsDelta(1, 1, 1);
    target->SvClearInjuries();
  }
}

void SvPlayer::SvClearCrimes(ShPlayer* other) {
  if (!Granted(player, PermEnum::ClearCrimes)) return;
  if (SvPlayer* target = SvPlayer::Of(other)) target->SvClearCrimes();
}

void SvPlayer::SvSpectateCommand(ShPlayer* other) {
  if (!Granted(player, PermEnum::Spectate)) return;
  // The permission test stays out of SvSpectate because ClearSpectators also calls it, for
  // watchers who may not hold the permission.
  SvSpectate(other);
}

// ---- the server -------------------------------------------------------------------

void SvPlayer::SvGodMode() {
  if (!Granted(player, PermEnum::GodMode)) return;
  godMode = !godMode;
  SendGameMessage(std::string("God Mode = ") + (godMode ? "True" : "False"));
}

void SvPlayer::SvTimeScale(float timeScale) {
  // The finite test must come before the clamp, since std::clamp would pass NaN through. A scale
  // of 5 becomes 2 and -1 becomes 0, while an infinite one is refused rather than clamped.
  if (!Granted(player, PermEnum::TimeScale) || !std::isfinite(timeScale)) return;
  if (SvManager* manager = Manager()) manager->SvSetTimeScale(std::clamp(timeScale, 0.0f, 2.0f));
}

void SvPlayer::SvSaveAll() {
  if (!Granted(player, PermEnum::Save)) return;
  if (SvManager* manager = Manager()) manager->SaveAll();
}

void SvPlayer::SvStopServer() {
  if (!Granted(player, PermEnum::StopServer)) return;
  if (SvManager* manager = Manager()) manager->ForceQuit();
}

// ---- records ----------------------------------------------------------------------

void SvPlayer::SvPlayerRecords() {
  SvManager* manager = Manager();
  if (!Granted(player, PermEnum::PlayerRecords) || !manager) return;
  const std::vector<PlayerRecord> records(manager->playerRecords.begin(),
                                          manager->playerRecords.end());
  const std::string text = ToJsonArray(records).dump();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::PlayerRecords{text});
  SendServerTime();
}

void SvPlayer::SvBanRecords() {
  SvManager* manager = Manager();
  if (!Granted(player, PermEnum::BanRecords) || !manager || !manager->database ||
      !manager->database->Ready())
    return;
  // Starts as an explicit array so that an empty ban table is sent as "[]"; a default Json would
  // dump as "null".
  engine::Json bans = engine::Json::array();
  for (Ban& ban : manager->database->Bans->FindAll()) bans.push_back(RecordJson::ToDocument(ban));
  const std::string text = bans.dump();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::BanRecords{text});
  SendServerTime();
}

void SvPlayer::SvBanAccount(const std::string& accountID, const std::string& reason) {
  if (!Granted(player, PermEnum::BanAccount)) return;
  SvBanDatabase(accountID, reason);
}

// Makes no permission test; SvBanAccount does that before calling. The address and ID come from
// the stored account, so the player need not be in the game. An unknown account ends the call
// without a message.
void SvPlayer::SvBanDatabase(const std::string& accountID, const std::string& reason) {
  SvManager* manager = Manager();
  User account;
  if (!manager || !manager->TryGetUserData(accountID, account)) return;
  Ban ban{account.IP, account.ID, reason, Util::CurrentTime()};
  // Keyed by address: a second ban of the same address refreshes the first.
  if (manager->database->Bans->Upsert(ban))
    Send(SvSendType::Self, Channel::Reliable, msg::cl::BanState{ban.IP, true});
}

void SvPlayer::SvDeleteAccount(const std::string& accountID) {
  SvManager* manager = Manager();
  if (!Granted(player, PermEnum::DeleteAccount) || !manager || !manager->database ||
      !manager->database->Ready())
    return;
  // The online player's next save would store the account again.
  if (EntityCollections::Accounts().contains(accountID)) {
    SendGameMessage("Cannot delete the account of a player in the game");
    return;
  }
  // The database is written out only when Delete reports success, so an unknown ID causes no
  // write.
  if (manager->database->Users->Delete(accountID)) manager->database->WriteOut();
}

void SvPlayer::SvUnbanIP(const std::string& IP) {
  SvManager* manager = Manager();
  if (!Granted(player, PermEnum::UnbanIP) || !manager || !manager->database ||
      !manager->database->Ready())
    return;
  // Bans are keyed by address, so the IP alone finds the record. The client hears of the change
  // only if a record was deleted.
  if (manager->database->Bans->Delete(IP))
    Send(SvSendType::Self, Channel::Reliable, msg::cl::BanState{IP, false});
}

// ---- listings ---------------------------------------------------------------------

void SvPlayer::SvHelp() {
  std::string text;
  std::vector<const std::string*> listed;
  // One command can sit under several keys, so lines are deduplicated by Name: if keys "a" and "b"
  // both lead to a command named "a", one usage line appears. Commands the player may not run are
  // dropped before that test.
  for (const auto& [key, command] : CommandHandler::Commands()) {
    if (!command.PlayerHasPermission(*player)) continue;
    if (std::any_of(listed.begin(), listed.end(),
                    [&](const std::string* n) { return *n == command.Name; }))
      continue;
    listed.push_back(&command.Name);
    text += command.GetUsage() + "\n";
  }
  SendTextMenu("&7Commands", text);
}

void SvPlayer::SvPing() { SendGameMessage("Ping: " + std::to_string(Ping()) + "ms"); }

void SvPlayer::SvPingAll() {
  if (!Granted(player, PermEnum::PingAll)) return;
  std::string text;
  for (ShPlayer* human : EntityCollections::Humans())
    if (SvPlayer* sv = SvPlayer::Of(human))
      text += human->username + ": " + std::to_string(sv->Ping()) + "ms\n";
  SendTextMenu("&7Pings", text);
}

void SvPlayer::SendServerTime() { SendGameMessage("Server Time: " + Util::FormattedTime()); }

// ---- spectating --------------------------------------------------------------------

void SvPlayer::SvSpectate(ShPlayer* target) {
  // The entity watched so far, which is the player itself when not spectating. Picking it again
  // changes nothing.
  ShPlayer* watched = static_cast<ShPlayer*>(player->SpecEntity());
  if (!target || target == watched) return;
  // Returning to oneself skips these tests, as one's own object is inactive while spectating. For
  // another target, joining its spectators comes before leaving the old one, so a refused Add
  // leaves the current view as it was.
  if (target != player &&
      (!target->gameObject()->activeSelf() || !target->svEntity->spectators.Add(player)))
    return;
  if (watched != player && watched->svEntity) watched->svEntity->spectators.Remove(player);
  player->specPlayer = target;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Spectate{target->ID});
  // The humans who see this player, other than itself.
  auto localHumans = [this] {
    std::vector<ShPlayer*> out;
    // Grid slots can be without a sector and are skipped.
    for (const auto& slot : localSectors.grid())
      if (slot.sector)
        for (ShPlayer* h : slot.sector->humans)
          if (h != player) out.push_back(h);
    return out;
  };
  // Three cases: coming back to oneself respawns the body and shows it to the humans nearby;
  // starting to watch despawns and hides it; moving from one target to another does neither,
  // because the body is already inactive.
  if (target == player) {
    Respawn();
    for (ShPlayer* h : localHumans()) SendActivateToOther(h);
  } else if (player->gameObject()->activeSelf()) {
    Despawn(false);
    for (ShPlayer* h : localHumans()) SendDeactivateToOther(h);
  }
  // Runs in all three cases, and after the loops above, which read localSectors as it stood before
  // this call.
  NewSector(GetEntitySector());
}

void SvPlayer::ClearSpectators() {
  // Works on a copy, because SvSpectate removes the watcher from this same spectators set, which
  // would disturb a loop running over it.
  std::vector<ShPlayer*> watching;
  for (ShPlayer* p : spectators) watching.push_back(p);
  // Passing a watcher to its own SvSpectate is how spectating ends: it returns to its own body.
  for (ShPlayer* p : watching)
    if (SvPlayer* sv = SvPlayer::Of(p)) sv->SvSpectate(p);
  // Drops entries the loop could not remove, such as a watcher without an SvPlayer.
  spectators.Clear();
}

}  // namespace qw
