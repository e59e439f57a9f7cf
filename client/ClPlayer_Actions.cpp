// What a player offers to the local player and what the server's messages
// change in a player's records: equipment and ammunition, job, rank and
// experience, property, inventory views, trade, crimes and health.
#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/DeltaInv.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

int32_t Int32At(std::span<const uint8_t> b, size_t at) {
  return MyConverter::ToInt32(std::span<const uint8_t, 4>(b.data() + at, 4));
}
float FloatAt(std::span<const uint8_t> b, size_t at) {
  return MyConverter::ToSingle(std::span<const uint8_t, 4>(b.data() + at, 4));
}

ClientJob JobFrom(const engine::Json& j) {
  ClientJob job;
  job.jobName = j.value("jobName", std::string());
  job.jobDescription = j.value("jobDescription", std::string());
  job.groupIndex = j.value("groupIndex", 0);
  job.jobIndex = static_cast<uint8_t>(j.value("jobIndex", 0));
  if (auto c = j.find("jobColor"); c != j.end() && c->is_object())
    job.jobColor = {c->value("r", 1.0f), c->value("g", 1.0f), c->value("b", 1.0f), 1};
  return job;
}

}  // namespace

// ---- actions ----------------------------------------------------------------------

void ClPlayer::RefreshActions() {
  ClMovable::RefreshActions();
  auto add = [this](bool (ClPlayer::*test)() const, SvPacket packet) {
    actions->emplace_back(
        ButtonIndex::Player, [this, test] { return (this->*test)(); },
        [this, packet] { SendEntityRequest(packet); });
  };
  add(&ClPlayer::FollowerTest, SvPacket::Follower);
  add(&ClPlayer::InviteTest, SvPacket::Invite);
  add(&ClPlayer::KickOutTest, SvPacket::KickOut);
  add(&ClPlayer::GetJobTest, SvPacket::GetJob);
  add(&ClPlayer::QuitJobTest, SvPacket::QuitJob);
  add(&ClPlayer::TradeTest, SvPacket::TradeRequest);
  add(&ClPlayer::HandsUpTest, SvPacket::HandsUp);
  add(&ClPlayer::SearchTest, SvPacket::Search);
  add(&ClPlayer::FreeTest, SvPacket::Free);
  add(&ClPlayer::LawEnforcementTest, SvPacket::ShowCrimes);
  add(&ClPlayer::ShowHealthTest, SvPacket::ShowHealth);
  add(&ClPlayer::DisembarkTest, SvPacket::Disembark);
  add(&ClPlayer::JailCriminalTest, SvPacket::JailCriminal);
  add(&ClPlayer::LawEnforcementTest, SvPacket::DrugTest);
}

bool ClPlayer::FollowerTest() const { return player && player->CanFollow(); }

bool ClPlayer::InviteTest() const {
  const ShPlayer* local = LocalPlayer();
  if (!player || !local || !player->isHuman || !player->IsUp() || !local->IsMobile() ||
      local->InOwnApartment())
    return false;
  for (const auto& [apartment, copy] : local->ownedApartments)
    if (apartment && (apartment->GetPosition() - player->GetPosition()).SqrMagnitude() <=
                         Util::inviteDistanceSqr)
      return true;
  return false;
}

bool ClPlayer::KickOutTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && player->isHuman && player->IsUp() && !player->IsOutside() &&
         local->IsMobile() && local->InOwnApartment();
}

bool ClPlayer::GetJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() &&
         job.jobIndex != local->job.jobIndex;
}

bool ClPlayer::QuitJobTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && player->boss && !player->IsDead() &&
         job.jobIndex == local->job.jobIndex;
}

bool ClPlayer::TradeTest() const { return InventoryTest() && !entity->Shop(); }

bool ClPlayer::HandsUpTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && player->IsMobile() && !player->IsSearchable() && local->IsMobile();
}

bool ClPlayer::SearchTest() const { return InventoryTest() && player->IsSearchable(); }

bool ClPlayer::FreeTest() const { return player && !player->IsDead() && player->IsRestrained(); }

bool ClPlayer::LawEnforcementTest() const {
  const ClPlayer* local = LocalClPlayer();
  return player && local && !player->IsDead() &&
         local->job.groupIndex == static_cast<int>(GroupIndex::LawEnforcement);
}

bool ClPlayer::ShowHealthTest() const { return player && !player->IsDead(); }

bool ClPlayer::DisembarkTest() const {
  const ShPlayer* local = LocalPlayer();
  return player && local && !local->IsRestrained() && player->IsMounted() && player->IsRestrained();
}

bool ClPlayer::JailCriminalTest() const { return LawEnforcementTest() && player->IsRestrained(); }

bool ClPlayer::ShopTest() const { return player && !player->IsDead() && ClMovable::ShopTest(); }

// ---- equipment, job, rank and experience --------------------------------------------

bool ClPlayer::ClSetEquipable(int32_t equipableIndex) {
  return player && player->SetEquipable(equipableIndex, true);
}

void ClPlayer::UpdateAmmo(int32_t delta, int32_t ammoIndex) {
  if (!player || delta == 0) return;
  if (ammoIndex == 0 && player->IsMountArmed() && player->seat == 0) {
    if (ShMountable* m = player->curMount.Get()) m->UpdateSecondaryAmmo(delta);
    return;
  }
  if (delta > 0)
    player->TransferItem(DeltaInv::AddToMe, ammoIndex, delta, false);
  else
    player->TransferItem(DeltaInv::RemoveFromMe, ammoIndex, -delta, false);
}

void ClPlayer::ClSetJob(uint8_t jobIndex) {
  ClManager* m = Manager();
  if (!m) return;
  // The index comes from the server: one past the job list is refused.
  if (!m->jobs.is_array() || jobIndex >= m->jobs.size() || !m->jobs[jobIndex].is_object()) {
    Log::Warn("[CLIENT] No job {0}", static_cast<int>(jobIndex));
    return;
  }
  job = JobFrom(m->jobs[jobIndex]);
  job.jobIndex = jobIndex;
  if (!isMain || !player) return;
  ShowGameMessage("New Role: " + job.jobName);
  ShowGameMessage(job.jobDescription);
  player->experience = Util::startExperience;
  player->rank = 0;
}

void ClPlayer::ClRank(int32_t rank) {
  if (!player) return;
  if (rank > player->rank)
    ShowGameMessage("Rank up!");
  else if (rank < player->rank)
    ShowGameMessage("Rank down!");
  player->rank = rank;
}

void ClPlayer::ClExperience(int32_t experience, bool showMessage) {
  if (!player) return;
  if (showMessage) {
    if (experience > player->experience)
      ShowGameMessage("Gained " + std::to_string(experience - player->experience) +
                      " experience points");
    else if (experience < player->experience)
      ShowGameMessage("Lost " + std::to_string(player->experience - experience) +
                      " experience points");
  }
  player->experience = experience;
}

// ---- property -----------------------------------------------------------------------

void ClPlayer::ClBuyApartment(int32_t apartmentID, int32_t placeIndex) {
  ShEntity* apartment = EntityCollections::FindByID(apartmentID);
  if (!player || !apartment) return;
  ApartmentPlace* copy = nullptr;
  if (SceneManager* sm = SceneManager::Current();
      sm && placeIndex >= 0 && placeIndex < static_cast<int32_t>(sm->places.size()))
    copy = dynamic_cast<ApartmentPlace*>(sm->places[static_cast<size_t>(placeIndex)].get());
  player->ownedApartments[apartment] = copy;
  // Garages come with the apartment family; until then every property is an apartment.
  ShowGameMessage("Apartment bought!");
}

void ClPlayer::ClSellApartment(int32_t apartmentID) {
  ShEntity* apartment = EntityCollections::FindByID(apartmentID);
  if (!player || !apartment) return;
  player->ownedApartments.erase(apartment);
  ShowGameMessage("Property sold!");
}

// ---- inventory views and trade --------------------------------------------------------

bool ClPlayer::ClView(int32_t entityID, std::span<const uint8_t> bytes) {
  ShEntity* other = EntityCollections::FindByID(entityID);
  if (!player || !other) return false;
  player->otherEntity = engine::Handle<ShEntity>(other);
  const std::vector<uint8_t> blob(bytes.begin(), bytes.end());
  other->DeserializeMyItems(&blob);
  return true;
}

bool ClPlayer::ClShopping(int32_t entityID, std::span<const uint8_t> bytes) {
  ShEntity* other = EntityCollections::FindByID(entityID);
  if (!player || !other) return false;
  player->otherEntity = engine::Handle<ShEntity>(other);
  const std::vector<uint8_t> blob(bytes.begin(), bytes.end());
  other->DeserializeShop(&blob);
  return true;
}

bool ClPlayer::ClShowTradeInventory(int32_t entityID) {
  ShEntity* other = EntityCollections::FindByID(entityID);
  if (!player || !other) return false;
  player->otherEntity = engine::Handle<ShEntity>(other);
  return true;
}

void ClPlayer::ClFinishTrade(bool accepted) {
  if (!player) return;
  player->FinishTrade(accepted);
  player->tradeItems.clear();
  if (ClManager* m = Manager()) m->DestroyCurrentMenu("");
}

void ClPlayer::ClUpdateShopValue(int32_t itemIndex, int32_t value) {
  ShEntity* other = player ? player->otherEntity.Get() : nullptr;
  if (!other) return;
  auto it = other->myItems.find(itemIndex);
  if (it == other->myItems.end()) return;
  it->second.currentValue = value;
}

// ---- records ------------------------------------------------------------------------

bool ClPlayer::DeserializeOffenses(std::span<const uint8_t> bytes) {
  if (!player) return false;
  player->offenses.clear();
  const size_t slots = player->curWearables.size();
  const size_t record = 9 + 4 * slots;
  // A blob that does not split into whole records is refused whole.
  if (bytes.size() % record != 0) {
    Log::Warn("[CLIENT] Offenses of {0} bytes: no whole records", bytes.size());
    player->UpdateWantedLevel(true);
    return false;
  }
  const ShManager* shared = ShManager::Current();
  const float now = SceneManager::Current() ? SceneManager::Current()->time : 0.0f;
  for (size_t at = 0; at < bytes.size(); at += record) {
    const uint8_t crime = bytes[at];
    if (!shared || crime >= ShManager::kCrimeCount) {
      Log::Warn("[CLIENT] No crime {0}", static_cast<int>(crime));
      continue;
    }
    std::vector<int> wearables(slots);
    for (size_t s = 0; s < slots; ++s) wearables[s] = Int32At(bytes, at + 1 + 4 * s);
    const int32_t witnessID = Int32At(bytes, at + 1 + 4 * slots);
    const float age = FloatAt(bytes, at + 5 + 4 * slots);
    ShPlayer* witness = witnessID > 0 ? EntityCollections::FindByID<ShPlayer>(witnessID) : nullptr;
    player->offenses.emplace_back(shared->GetCrime(crime), std::move(wearables),
                                  engine::Handle<ShPlayer>(witness), age, now);
  }
  player->UpdateWantedLevel(true);
  return true;
}

bool ClPlayer::DeserializeHealth(std::span<const uint8_t> bytes) {
  if (!player) return false;
  player->injuries.clear();
  const size_t statBytes = 4 * player->stats.size();
  if (bytes.size() < statBytes || (bytes.size() - statBytes) % 3 != 0) {
    Log::Warn("[CLIENT] Health record of {0} bytes: no whole records", bytes.size());
    player->UpdateInjuries();
    return false;
  }
  for (size_t i = 0; i < player->stats.size(); ++i) player->stats[i] = FloatAt(bytes, 4 * i);
  for (size_t at = statBytes; at < bytes.size(); at += 3) {
    const uint8_t part = bytes[at], effect = bytes[at + 1], amount = bytes[at + 2];
    if (part >= static_cast<uint8_t>(BodyPart::Count) ||
        effect > static_cast<uint8_t>(BodyEffect::Fracture) || amount > 100) {
      Log::Warn("[CLIENT] Injury {0}/{1}/{2} out of range", part, effect, amount);
      continue;
    }
    player->injuries.emplace_back(static_cast<BodyPart>(part), static_cast<BodyEffect>(effect),
                                  amount);
  }
  player->UpdateInjuries();
  return true;
}

}  // namespace qw
