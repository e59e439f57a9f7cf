// The handlers of the server messages that change a player: job, equipment,
// mounting, stance, health and stats, ammunition, crimes and injuries,
// inventory moves, experience and rank, pointing, horn, names and
// spectating. A message naming a player by ID is ignored without a word
// when no player has it; one without an ID acts on the local player and is
// ignored while there is none. Indices and enumerations from the server are
// checked: a bad one is logged and the message dropped.
#include <array>
#include <cmath>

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

MyReader& R() { return Buffers::reader; }

ShPlayer* PlayerByID(int32_t id) { return EntityCollections::FindByID<ShPlayer>(id); }

constexpr float kStatWarning = 0.25f;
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

ShPlayer* ClManager::WatchedPlayer() const {
  ShPlayer* local = myPlayer.Get();
  ShPlayer* spec = local ? local->specPlayer.Get() : nullptr;
  return spec ? spec : local;
}

const engine::Json* ClManager::Job(int index) const {
  if (!jobs.is_array() || index < 0 || index >= static_cast<int>(jobs.size())) return nullptr;
  return &jobs[static_cast<size_t>(index)];
}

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

int ClManager::JobGroup(int jobIndex) const {
  const engine::Json* job = Job(jobIndex);
  if (!job || !job->is_object()) return -1;
  auto it = job->find("groupIndex");
  return it != job->end() && it->is_number_integer() ? it->get<int>() : -1;
}

int ClManager::LocalJobIndex() const {
  ShPlayer* local = LocalPlayer();
  auto* cl = local ? dynamic_cast<ClPlayer*>(local->clEntity) : nullptr;
  return cl ? cl->jobIndex : -1;
}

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
  player.experience = Util::startExperience;
  player.rank = 0;
  if (ui) {
    ui->RefreshJob();
    ui->RefreshExperience();
  }
  return true;
}

void ClManager::SetJobHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  SetPlayerJob(*p, R().ReadByte());
}

void ClManager::MurderHandler() {
  ShPlayer* killer = PlayerByID(R().ReadInt32());
  if (!killer) return;
  if (ShPlayer* victim = PlayerByID(R().ReadInt32()))
    ShowGameMessage(killer->username + " murdered " + victim->username);
}

void ClManager::TransferItemHandler() {
  const uint8_t code = R().ReadByte();
  const int32_t item = R().ReadInt32();
  const int32_t amount = R().ReadInt32();
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  local->TransferItem(code, item, amount, true);
  if (ui) ui->RefreshInventory();
}

void ClManager::SetEquipableHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  if (p->SetEquipable(R().ReadInt32(), true)) EquipableChanged(*p);
  if (p == myPlayer.Get() && ui) ui->RefreshInventory();
}

void ClManager::SetAttachmentHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32())) p->SetAttachment(R().ReadInt32());
}

void ClManager::SetWearableHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32())) p->SetWearable(R().ReadInt32());
}

void ClManager::MountHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  auto* mount = EntityCollections::FindByID<ShMountable>(R().ReadInt32());
  const uint8_t seat = R().ReadByte();
  const int32_t ammo = R().ReadInt32();
  if (!mount || seat >= mount->seats.size() || !p->clPlayer) return;
  p->clPlayer->ClMount(mount, seat);
  if (seat != 0 || p->curMount.Get() != mount) return;
  if (auto* cl = dynamic_cast<ClMountable*>(mount->clEntity)) cl->TurnOn();
  mount->currentClip = ammo;
}

void ClManager::DismountHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32()); p && p->clPlayer) p->clPlayer->ClDismount();
}

void ClManager::UpdateHealthHandler() {
  auto* movable = EntityCollections::FindByID<ShMovable>(R().ReadInt32());
  if (!movable) return;
  const float health = R().ReadSingle();
  // The hit angle is written for every client; only the one watching the
  // controller reads it (it is the last field).
  float angle = 0;
  if (movable->controller && movable->controller == WatchedPlayer()) angle = R().ReadSingle();
  // A health or angle that is not a number would stay in the model.
  if (!std::isfinite(health) || !std::isfinite(angle)) {
    Log::Warn("[CLIENT] UpdateHealth of {0} is not a number; dropped", movable->ID);
    return;
  }
  if (auto* cl = dynamic_cast<ClMovable*>(movable->clEntity)) {
    cl->ClUpdateHealth(health, false, angle);
  } else if (health <= 0) {
    if (!movable->IsDead()) movable->ShDie(nullptr);
  } else {
    movable->health = health;
  }
}

void ClManager::HandsUpHandler() { ShowGameMessage("Hands up!"); }

void ClManager::AddCrimeHandler() {
  const uint8_t crime = R().ReadByte();
  ShPlayer* witness = PlayerByID(R().ReadInt32());
  if (ShPlayer* local = myPlayer.Get()) local->AddCrime(crime, witness);
}

void ClManager::AddInjuryHandler() {
  const uint8_t part = R().ReadByte();
  const uint8_t effect = R().ReadByte();
  const uint8_t amount = R().ReadByte();
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  if (part >= static_cast<int>(BodyPart::Count) ||
      effect > static_cast<int>(BodyEffect::Fracture)) {
    Log::Error("[CLIENT] No injury {0}/{1}", int{part}, int{effect});
    return;
  }
  local->AddInjury(static_cast<BodyPart>(part), static_cast<BodyEffect>(effect), amount);
}

void ClManager::ClearCrimesHandler() {
  if (ShPlayer* local = myPlayer.Get()) local->ClearCrimes();
}

void ClManager::ClearInjuriesHandler() {
  if (ShPlayer* local = myPlayer.Get()) local->ClearInjuries();
}

void ClManager::RemoveCrimeHandler() {
  const int32_t index = R().ReadInt32();
  if (ShPlayer* local = myPlayer.Get()) local->RemoveCrime(index);
}

void ClManager::RemoveInjuryHandler() {
  const int32_t index = R().ReadInt32();
  ShPlayer* local = myPlayer.Get();
  if (local && index >= 0 && index < static_cast<int32_t>(local->injuries.size()))
    local->RemoveInjury(index);
}

void ClManager::ReloadHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (auto* gun = p ? dynamic_cast<ShGun*>(p->curEquipable.Get()) : nullptr) gun->Reload();
}

// The count is read only while the local player holds a gun.
void ClManager::LoadHandler() {
  ShPlayer* local = myPlayer.Get();
  auto* gun = local ? dynamic_cast<ShGun*>(local->curEquipable.Get()) : nullptr;
  if (!gun) return;
  const int32_t count = R().ReadInt32();
  if (count < 0 || count > gun->clipSize) {
    Log::Error("[CLIENT] Load of {0} into a clip of {1} refused", count, gun->clipSize);
    return;
  }
  gun->Load(count);
}

void ClManager::StatsHandler() {
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  std::array<float, ShPlayer::kStatCount> values{};
  for (float& v : values) v = R().ReadSingle();
  for (size_t i = 0; i < values.size(); ++i) {
    const float old = local->stats[i];
    local->stats[i] = values[i];
    if (ui) ui->UpdateStat(static_cast<int>(i), values[i]);
    if (values[i] <= kStatWarning && old > kStatWarning) ShowGameMessage(kStatWarnings[i]);
  }
  local->UpdateInjuries();
  local->CorrectMoveMode();
}

void ClManager::JumpHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  if (auto* a = dynamic_cast<engine::Animator*>(p->animator.Get())) a->SetTrigger("jump");
  p->Jump();
}

void ClManager::StanceHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  const uint8_t stance = R().ReadByte();
  if (stance >= ShPlayer::kStanceCount) {
    Log::Error("[CLIENT] No stance {0}", int{stance});
    return;
  }
  if (p->clPlayer) p->clPlayer->ClSetStance(static_cast<StanceIndex>(stance));
}

void ClManager::SerializedItemsHandler() {
  const auto bytes = R().ReadBytesAndSize();
  ShPlayer* local = myPlayer.Get();
  if (!local || !bytes) return;
  try {
    local->DeserializeMyItems(&*bytes);
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] Items dropped: {0}", e.what());
  }
}

void ClManager::SerializedAttachmentsHandler() {
  const auto bytes = R().ReadBytesAndSize();
  if (ShPlayer* local = myPlayer.Get(); local && bytes)
    player_records::ApplyAttachments(*local, *bytes);
}

void ClManager::SerializedWearablesHandler() {
  const auto bytes = R().ReadBytesAndSize();
  if (ShPlayer* local = myPlayer.Get(); local && bytes)
    player_records::ApplyWearables(*local, *bytes);
}

void ClManager::SerializedOffensesHandler() {
  const auto bytes = R().ReadBytesAndSize();
  if (ShPlayer* local = myPlayer.Get(); local && bytes)
    player_records::ApplyOffenses(*local, *bytes);
}

void ClManager::SerializedHealthHandler() {
  const auto bytes = R().ReadBytesAndSize();
  if (ShPlayer* local = myPlayer.Get(); local && bytes) player_records::ApplyHealth(*local, *bytes);
}

void ClManager::RemoveWitnessHandler() {
  ShPlayer* witness = PlayerByID(R().ReadInt32());
  if (!witness) return;
  ShowGameMessage("Witness " + witness->username + " eliminated");
  if (ShPlayer* local = myPlayer.Get()) local->RemoveWitness(witness);
}

void ClManager::ConsumeHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32())) p->Consume(R().ReadInt32());
}

void ClManager::UpdateAmmoHandler() {
  const int32_t delta = R().ReadInt32();
  const int32_t ammo = R().ReadInt32();
  ShPlayer* local = myPlayer.Get();
  if (!local || delta == 0) return;
  if (ammo == 0) {
    if (ShMountable* mount = local->curMount.Get(); mount && local->IsMountArmed())
      mount->UpdateSecondaryAmmo(delta);
    return;
  }
  SceneManager* sm = SceneMgr();
  if (!sm || !sm->GetEntity<ShItem>(ammo)) {
    Log::Error("[CLIENT] No ammunition item {0}", ammo);
    return;
  }
  if (delta > 0)
    local->AddToMyItems(ammo, delta, false);
  else
    local->RemoveFromMyItems(ammo, -delta, false);
}

void ClManager::UpdateModeHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  const uint8_t mode = R().ReadByte();
  if (mode > MoveMode::Zoom) {
    Log::Error("[CLIENT] No move mode {0}", int{mode});
    return;
  }
  p->mode = mode;
}

void ClManager::PointHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32())) p->pointing = R().ReadBoolean();
}

// The server's horn: played only. Telling the server again would echo a
// relayed horn back and forth.
void ClManager::AlertHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  if (auto* cl = dynamic_cast<ClMountable*>(p->GetControlled()->clEntity)) cl->PlayAlert(false);
}

void ClManager::ExperienceHandler() {
  const int32_t experience = R().ReadInt32();
  const bool show = R().ReadBoolean();
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  const int64_t change = int64_t{experience} - local->experience;
  if (show && change > 0) ShowGameMessage(fmt::format("Gained {0} experience points", change));
  if (show && change < 0) ShowGameMessage(fmt::format("Lost {0} experience points", -change));
  local->experience = experience;
  if (ui) ui->RefreshExperience();
}

void ClManager::RankHandler() {
  const int32_t rank = R().ReadInt32();
  ShPlayer* local = myPlayer.Get();
  if (!local) return;
  if (rank > local->rank) ShowGameMessage("Rank up!");
  if (rank < local->rank) ShowGameMessage("Rank down!");
  local->rank = rank;
  if (ui) ui->RefreshJob();
}

void ClManager::BindHandler() {
  const int32_t equipable = R().ReadInt32();
  const uint8_t slot = R().ReadByte();
  if (ShPlayer* local = myPlayer.Get()) local->Bind(equipable, slot);
}

void ClManager::UnbindHandler() {
  const uint8_t slot = R().ReadByte();
  if (ShPlayer* local = myPlayer.Get()) local->Unbind(slot);
}

void ClManager::BindAttachmentHandler() {
  const int32_t attachment = R().ReadInt32();
  const uint8_t slot = R().ReadByte();
  if (ShPlayer* local = myPlayer.Get()) local->BindAttachment(attachment, slot);
}

void ClManager::UnbindAttachmentHandler() {
  const int32_t attachment = R().ReadInt32();
  const uint8_t slot = R().ReadByte();
  if (ShPlayer* local = myPlayer.Get()) local->UnbindAttachment(attachment, slot);
}

void ClManager::FireHandler() {
  if (ShPlayer* p = PlayerByID(R().ReadInt32())) p->Fire(R().ReadInt32());
}

void ClManager::UnderbarrelHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  ShEquipable* held = p ? p->curEquipable.Get() : nullptr;
  if (ShUnderbarrel* u = held ? held->curUnderbarrel.Get() : nullptr) u->ToggleSetting();
}

void ClManager::DisplayNameHandler() {
  ShPlayer* p = PlayerByID(R().ReadInt32());
  if (!p) return;
  // Kept as sent; the colour codes are parsed where it is shown.
  p->displayName = R().ReadString();
}

void ClManager::SpectateHandler() {
  const int32_t id = R().ReadInt32();
  // The local player's clean-up, the HUD and the camera come with it.
  if (auto* cl = myPlayer ? dynamic_cast<ClPlayer*>(myPlayer->clPlayer) : nullptr)
    cl->ClSpectate(id);
}

}  // namespace qw
