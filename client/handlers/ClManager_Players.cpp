// The handlers of the server messages that change a player: job, equipment,
// mounting, stance, health and stats, ammunition, crimes and injuries,
// inventory moves, experience and rank, pointing, horn, names and
// spectating. A message naming a player by ID is ignored without a word
// when no player has it; one without an ID acts on the local player and is
// ignored while there is none. Indices and enumerations from the server are
// checked: a bad one is logged and the message dropped.
#include <array>
#include <cmath>
#include <limits>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/handlers/PlayerRecords.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

ShPlayer* PlayerByID(int32_t id) { return EntityCollections::FindByID<ShPlayer>(id); }

constexpr float kStatWarning = 0.25f;
// StatsHandler uses one index for this table, the stats and the message fields, so the order must
// stay hunger, thirst, energy.
constexpr std::array<const char*, ShPlayer::kStatCount> kStatWarnings{
    "You're hungry, find something to eat",
    "You're thirsty, get something to drink",
    "You're tired, find a bed, caffeine, or hard drugs",
};

std::string JobText(const engine::Json& job, const char* key) {
  auto it = job.find(key);
  return it != job.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ShPlayer* ClManager::LocalPlayer() const { return myPlayer.Get(); }

// The player being spectated if there is one, else the local player, and null while there is no
// local player. UpdateHealthHandler uses it to decide whose hit angle counts.
ShPlayer* ClManager::WatchedPlayer() const {
  ShPlayer* local = myPlayer.Get();
  ShPlayer* spec = local ? local->specPlayer.Get() : nullptr;
  return spec ? spec : local;
}

// The pointer leads into jobs itself: use it at once and do not keep it, since replacing jobs
// would leave it dangling. Null covers both a job list that is not an array and an index outside
// it.
const engine::Json* ClManager::Job(int index) const {
  if (!jobs.is_array() || index < 0 || index >= static_cast<int>(jobs.size())) return nullptr;
  return &jobs[static_cast<size_t>(index)];
}

// On false the caller's colour is left untouched. A channel that is missing or not a number counts
// as 0, so {"r":1} with alpha 0.5 gives (1, 0, 0, 0.5).
bool ClManager::JobColor(int jobIndex, float alpha, engine::Color& colour) const {
  const engine::Json* job = Job(jobIndex);
  if (!job || !job->is_object()) return false;
  auto it = job->find("jobColor");
  if (it == job->end() || !it->is_object()) return false;
  auto part = [&](const char* key) {
    auto p = it->find(key);
    return p != it->end() && p->is_number() ? p->get<float>() : 0.0f;
  };
  colour = {part("r"), part("g"), part("b"), alpha};
  return true;
}

// -1 stands for an unknown job as well as for a job without a whole-number group, so callers
// cannot tell the two apart.
int ClManager::JobGroup(int jobIndex) const {
  const engine::Json* job = Job(jobIndex);
  if (!job || !job->is_object()) return -1;
  auto it = job->find("groupIndex");
  return it != job->end() && it->is_number_integer() ? it->get<int>() : -1;
}

// -1 while there is no local player or its client half is not a ClPlayer. Job and the lookups
// built on it refuse that index, so the result can be passed straight on.
int ClManager::LocalJobIndex() const {
  ShPlayer* local = LocalPlayer();
  auto* cl = local ? dynamic_cast<ClPlayer*>(local->clEntity) : nullptr;
  return cl ? cl->jobIndex : -1;
}

// A bad index changes nothing. A good one is recorded for whichever player is named, but the
// messages, the reset and the interface refresh are for the own player only. ReadPlayerData also
// calls this and sets isMain beforehand; the other way round, the own player would miss those
// steps.
bool ClManager::SetPlayerJob(ShPlayer& player, int index) {
  const engine::Json* job = Job(index);
  if (!job) {
    Log::Error("[CLIENT] No job {0} for {1}", index, player.username);
    return false;
  }
  if (auto* cl = dynamic_cast<ClPlayer*>(player.clEntity)) cl->jobIndex = index;
  if (!player.clEntity || !player.clEntity->isMain) return true;
  ShowGameMessage("New Role: " + JobText(*job, "jobName"));
  ShowGameMessage(JobText(*job, "jobDescription"));
  // A new job starts over at the starting experience and rank 0. Both are set before the refresh
  // calls, so the interface does not draw the old values.
  player.experience = Util::startExperience;
  player.rank = 0;
  if (ui) {
    ui->RefreshJob();
    ui->RefreshExperience();
  }
  return true;
}

void ClManager::SetJobHandler(const msg::cl::SetJob& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) SetPlayerJob(*p, m.jobIndex);
}

// The line needs both names, so it is left out when either player is unknown here.
void ClManager::MurderHandler(const msg::cl::Murder& m) {
  ShPlayer* killer = PlayerByID(m.attackerID);
  if (!killer) return;
  if (ShPlayer* victim = PlayerByID(m.victimID))
    ShowGameMessage(killer->username + " murdered " + victim->username);
}

void ClManager::TransferItemHandler(const msg::cl::TransferItem& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  local->TransferItem(m.deltaType, m.itemIndex, m.amount, true);
  if (ui) ui->RefreshInventory();
}

void ClManager::SetEquipableHandler(const msg::cl::SetEquipable& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  // EquipableChanged runs only when SetEquipable returns true, while the own player's inventory is
  // redrawn in either case.
  if (p->SetEquipable(m.equipableIndex, true)) EquipableChanged(*p);
  if (p == myPlayer.Get() && ui) ui->RefreshInventory();
}

void ClManager::SetAttachmentHandler(const msg::cl::SetAttachment& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) p->SetAttachment(m.attachmentIndex);
}

void ClManager::SetWearableHandler(const msg::cl::SetWearable& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) p->SetWearable(m.wearableIndex);
}

void ClManager::MountHandler(const msg::cl::Mount& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  auto* mount = EntityCollections::FindByID<ShMountable>(m.mountID);
  // The seat comes from the server and is checked before ClMount gets it: a mount with 2 seats
  // takes 0 and 1.
  if (!mount || m.seat >= mount->seats.size() || !p->clPlayer) return;
  p->clPlayer->ClMount(mount, m.seat);
  // Only seat 0 turns the mount on and sets its clip. curMount is compared after the call, so a
  // mount that did not take hold is left as it was.
  if (m.seat != 0 || p->curMount.Get() != mount) return;
  if (auto* cl = dynamic_cast<ClMountable*>(mount->clEntity)) cl->TurnOn();
  mount->currentClip = m.ammo;
}

void ClManager::DismountHandler(const msg::cl::Dismount& m) {
  if (ShPlayer* p = PlayerByID(m.playerID); p && p->clPlayer) p->clPlayer->ClDismount();
}

void ClManager::UpdateHealthHandler(const msg::cl::UpdateHealth& m) {
  auto* movable = EntityCollections::FindByID<ShMovable>(m.entityID);
  if (!movable) return;
  const float health = m.health;
  // The hit angle is written for every client; only the one watching the
  // controller takes it (it is the last field).
  float angle = 0;
  // For everyone else the angle stays 0, so a bad number in that field cannot make them drop a
  // good health value in the test below.
  if (movable->controller && movable->controller == WatchedPlayer()) angle = m.unused;
  // A health or angle that is not a number would stay in the model.
  if (!std::isfinite(health) || !std::isfinite(angle)) {
    Log::Warn("[CLIENT] UpdateHealth of {0} is not a number; dropped", movable->ID);
    return;
  }
  // A client half applies the value itself. Without one, 0 or less kills, with IsDead keeping
  // repeated messages from running the death twice, and anything above 0 is simply stored.
  if (auto* cl = dynamic_cast<ClMovable*>(movable->clEntity)) {
    cl->ClUpdateHealth(health, false, angle);
  } else if (health <= 0) {
    if (!movable->IsDead()) movable->ShDie(nullptr);
  } else {
    movable->health = health;
  }
}

void ClManager::HandsUpHandler(const msg::cl::HandsUp&) { ShowGameMessage("Hands up!"); }

void ClManager::AddCrimeHandler(const msg::cl::AddCrime& m) {
  // An unknown witness is null here, and the crime is still added.
  ShPlayer* witness = PlayerByID(m.witnessID);
  if (ShPlayer* local = myPlayer.Get()) local->AddCrime(m.crimeIndex, witness);
}

void ClManager::AddInjuryHandler(const msg::cl::AddInjury& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  // Checked before the casts below, so no value outside the enumerations reaches AddInjury. Count
  // itself is refused, while Fracture is the last effect allowed: an effect added after it would
  // be refused until this bound is moved.
  if (m.part >= static_cast<int>(BodyPart::Count) ||
      m.effect > static_cast<int>(BodyEffect::Fracture)) {
    Log::Error("[CLIENT] No injury {0}/{1}", int{m.part}, int{m.effect});
    return;
  }
  local->AddInjury(static_cast<BodyPart>(m.part), static_cast<BodyEffect>(m.effect), m.amount);
}

void ClManager::ClearCrimesHandler(const msg::cl::ClearCrimes&) {
  if (ShPlayer* local = myPlayer.Get()) local->ClearCrimes();
}

void ClManager::ClearInjuriesHandler(const msg::cl::ClearInjuries&) {
  if (ShPlayer* local = myPlayer.Get()) local->ClearInjuries();
}

void ClManager::RemoveCrimeHandler(const msg::cl::RemoveCrime& m) {
  if (ShPlayer* local = myPlayer.Get()) local->RemoveCrime(m.index);
}

void ClManager::RemoveInjuryHandler(const msg::cl::RemoveInjury& m) {
  ShPlayer* local = myPlayer.Get();
  // The index must lie inside the present injury list, so a removal that arrives after the list
  // was cleared does nothing.
  if (local && m.index >= 0 && m.index < static_cast<int32_t>(local->injuries.size()))
    local->RemoveInjury(m.index);
}

void ClManager::ReloadHandler(const msg::cl::Reload& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  // Does nothing when the player is unknown, holds nothing or holds something that is not a gun.
  if (auto* gun = p ? dynamic_cast<ShGun*>(p->curEquipable.Get()) : nullptr) gun->Reload();
}

// A count loads only while the local player holds a gun.
void ClManager::LoadHandler(const msg::cl::Load& m) {
  ShPlayer* local = myPlayer.Get();
  auto* gun = local ? dynamic_cast<ShGun*>(local->curEquipable.Get()) : nullptr;
  if (!gun) return;
  // Both ends are allowed: with a clip of 30, counts 0 to 30 load, while 31 and -1 are refused.
  if (m.bulletCount < 0 || m.bulletCount > gun->clipSize) {
    Log::Error("[CLIENT] Load of {0} into a clip of {1} refused", m.bulletCount, gun->clipSize);
    return;
  }
  gun->Load(m.bulletCount);
}

void ClManager::StatsHandler(const msg::cl::Stats& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  const std::array<float, ShPlayer::kStatCount> values{m.hunger, m.thirst, m.energy};
  for (size_t i = 0; i < values.size(); ++i) {
    // Read before it is overwritten, because the warning below depends on the step from old to
    // new.
    const float old = local->stats[i];
    local->stats[i] = values[i];
    if (ui) ui->UpdateStat(static_cast<int>(i), values[i]);
    // Warns once on the way down, not with each message: 0.30 to 0.20 warns, 0.20 to 0.15 stays
    // silent. Exactly 0.25 already counts as low, and a stat must rise above it before it can warn
    // again.
    if (values[i] <= kStatWarning && old > kStatWarning) ShowGameMessage(kStatWarnings[i]);
  }
  // These follow the loop so that they run once, with all the new stats in place.
  local->UpdateInjuries();
  local->CorrectMoveMode();
}

void ClManager::JumpHandler(const msg::cl::Jump& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  // The animation is optional: without an animator the jump itself still takes place.
  if (auto* a = dynamic_cast<engine::Animator*>(p->animator.Get())) a->SetTrigger("jump");
  p->Jump();
}

void ClManager::StanceHandler(const msg::cl::Stance& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  // Checked before the cast, so ClSetStance gets only a stance that exists.
  if (m.stanceIndex >= ShPlayer::kStanceCount) {
    Log::Error("[CLIENT] No stance {0}", int{m.stanceIndex});
    return;
  }
  if (p->clPlayer) p->clPlayer->ClSetStance(static_cast<StanceIndex>(m.stanceIndex));
}

void ClManager::SerializedItemsHandler(const msg::cl::SerializedItems& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local || !m.items.valid()) return;
  const std::vector<uint8_t> bytes = m.items.vector();
  // An exception from unreadable items is logged and goes no further than this handler.
  try {
    local->DeserializeMyItems(&bytes);
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] Items dropped: {0}", e.what());
  }
}

void ClManager::SerializedAttachmentsHandler(const msg::cl::SerializedAttachments& m) {
  // The blob is tested before its span is taken; an invalid one leaves the attachments as they
  // are. The three handlers below follow the same pattern.
  if (ShPlayer* local = myPlayer.Get(); local && m.attachments.valid())
    player_records::ApplyAttachments(*local, m.attachments.span());
}

void ClManager::SerializedWearablesHandler(const msg::cl::SerializedWearables& m) {
  if (ShPlayer* local = myPlayer.Get(); local && m.wearables.valid())
    player_records::ApplyWearables(*local, m.wearables.span());
}

void ClManager::SerializedOffensesHandler(const msg::cl::SerializedOffenses& m) {
  if (ShPlayer* local = myPlayer.Get(); local && m.offenses.valid())
    player_records::ApplyOffenses(*local, m.offenses.span());
}

void ClManager::SerializedHealthHandler(const msg::cl::SerializedHealth& m) {
  if (ShPlayer* local = myPlayer.Get(); local && m.health.valid())
    player_records::ApplyHealth(*local, m.health.span());
}

void ClManager::RemoveWitnessHandler(const msg::cl::RemoveWitness& m) {
  ShPlayer* witness = PlayerByID(m.witnessID);
  if (!witness) return;
  // The line is shown even without a local player; only taking the witness off the crimes needs
  // one.
  ShowGameMessage("Witness " + witness->username + " eliminated");
  if (ShPlayer* local = myPlayer.Get()) local->RemoveWitness(witness);
}

void ClManager::ConsumeHandler(const msg::cl::Consume& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) p->Consume(m.consumableIndex);
}

void ClManager::UpdateAmmoHandler(const msg::cl::UpdateAmmo& m) {
  const int32_t delta = m.delta;
  const int32_t ammo = m.ammoIndex;
  ShPlayer* local = myPlayer.Get();
  if (!local || delta == 0) return;
  // Index 0 is no item: it means the secondary ammunition of the armed mount the player is on. It
  // must be handled before the item lookup, and it ends here even when there is no such mount.
  if (ammo == 0) {
    if (ShMountable* mount = local->curMount.Get(); mount && local->IsMountArmed())
      mount->UpdateSecondaryAmmo(delta);
    return;
  }
  SceneManager* sm = SceneMgr();
  // The index must name an item before it is used on the inventory.
  if (!sm || !sm->GetEntity<ShItem>(ammo)) {
    Log::Error("[CLIENT] No ammunition item {0}", ammo);
    return;
  }
  // The sign chooses the call and the amount passed on is positive: 5 adds 5, -3 removes 3.
  if (delta > 0)
    local->AddToMyItems(ammo, delta, false);
  else
    // The most negative delta has no positive twin: it takes all there is.
    local->RemoveFromMyItems(
        ammo,
        delta == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -delta,
        false);
}

void ClManager::UpdateModeHandler(const msg::cl::UpdateMode& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  // Zoom is the highest mode accepted; ReadPlayerActivation keeps the same bound but skips a bad
  // mode without a log line.
  if (m.mode > MoveMode::Zoom) {
    Log::Error("[CLIENT] No move mode {0}", int{m.mode});
    return;
  }
  p->mode = m.mode;
}

void ClManager::PointHandler(const msg::cl::Point& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) p->pointing = m.pointing;
}

// The server's horn: played only. Telling the server again would echo a
// relayed horn back and forth.
void ClManager::AlertHandler(const msg::cl::Alert& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  if (!p) return;
  // The horn belongs to what the player controls, so nothing sounds unless that has a mountable
  // client half.
  if (auto* cl = dynamic_cast<ClMountable*>(p->GetControlled()->clEntity)) cl->PlayAlert(false);
}

void ClManager::ExperienceHandler(const msg::cl::Experience& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  // Taken before the old value is overwritten, and in 64 bits so that neither the subtraction nor
  // the sign change below can overflow. From 120 to 150 it is 30 and shows a gain; from 150 to 120
  // it is -30 and shows a loss of 30.
  const int64_t change = int64_t{m.experience} - local->experience;
  if (m.showMessage && change > 0)
    ShowGameMessage(fmt::format("Gained {0} experience points", change));
  if (m.showMessage && change < 0)
    ShowGameMessage(fmt::format("Lost {0} experience points", -change));
  local->experience = m.experience;
  if (ui) ui->RefreshExperience();
}

void ClManager::RankHandler(const msg::cl::Rank& m) {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  // Both comparisons need the old rank, so it is replaced only after them. An equal rank shows no
  // message but still refreshes the job display.
  if (m.rank > local->rank) ShowGameMessage("Rank up!");
  if (m.rank < local->rank) ShowGameMessage("Rank down!");
  local->rank = m.rank;
  if (ui) ui->RefreshJob();
}

void ClManager::BindHandler(const msg::cl::Bind& m) {
  if (ShPlayer* local = myPlayer.Get()) local->Bind(m.equipableIndex, m.slot);
}

void ClManager::UnbindHandler(const msg::cl::Unbind& m) {
  if (ShPlayer* local = myPlayer.Get()) local->Unbind(m.slot);
}

void ClManager::BindAttachmentHandler(const msg::cl::BindAttachment& m) {
  if (ShPlayer* local = myPlayer.Get()) local->BindAttachment(m.attachmentIndex, m.slot);
}

void ClManager::UnbindAttachmentHandler(const msg::cl::UnbindAttachment& m) {
  if (ShPlayer* local = myPlayer.Get()) local->UnbindAttachment(m.attachmentIndex, m.slot);
}

void ClManager::FireHandler(const msg::cl::Fire& m) {
  if (ShPlayer* p = PlayerByID(m.playerID)) p->Fire(m.mountableIndex);
}

void ClManager::UnderbarrelHandler(const msg::cl::Underbarrel& m) {
  ShPlayer* p = PlayerByID(m.playerID);
  ShEquipable* held = p ? p->curEquipable.Get() : nullptr;
  // This flips the setting and does not set it, so the result depends on the state before.
  // ReadPlayerActivation gives the starting state when the player is activated.
  if (ShUnderbarrel* u = held ? held->curUnderbarrel.Get() : nullptr) u->ToggleSetting();
}

void ClManager::DisplayNameHandler(const msg::cl::DisplayName& m) {
  // Kept as sent; the colour codes are parsed where it is shown.
  if (ShPlayer* p = PlayerByID(m.playerID)) p->displayName = m.displayName.str();
}

void ClManager::SpectateHandler(const msg::cl::Spectate& m) {
  // The local player's clean-up, the HUD and the camera come with it.
  if (auto* cl = myPlayer ? dynamic_cast<ClPlayer*>(myPlayer->clPlayer) : nullptr)
    cl->ClSpectate(m.entityID);
}

}  // namespace qw
