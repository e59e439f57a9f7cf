// SvPlayer: the five-second upkeep of every living player (offenses
// expire, hunger, thirst and energy run down, extreme stats hurt or heal,
// a human's open inventory closes when its entity is gone or out of reach,
// bots now and then look after themselves), and the change of the stats.
#include <algorithm>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClientPlay.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {

namespace {

// A random template of the collection, or null for an empty one.
template <class C>
ShConsumable* RandomConsumable(const C& collection) {
  SceneManager* scene = SceneManager::Current();
  if (!scene || collection.empty()) return nullptr;
  auto it = collection.begin();
  std::advance(it, Util::RandomRange(0, static_cast<int>(collection.size())));
  return scene->GetEntity<ShConsumable>(it->first);
}

}  // namespace

void SvPlayer::Maintenance() { StartRoutine(MaintenanceLoop()); }

engine::Routine SvPlayer::MaintenanceLoop() {
  co_await engine::NextFrame{};
  while (MaintenancePass()) co_await engine::WaitSeconds{kUpkeepPeriod};
}

bool SvPlayer::MaintenancePass() {
  if (player->IsDead()) return false;
  const double now = engine::Time::Get().time();

  // Offenses lapse from the end, so each position sent is the one the
  // client's list has at that moment.
  for (int i = static_cast<int>(player->offenses.size()) - 1; i >= 0; --i) {
    const Offense& offense = player->offenses[static_cast<std::size_t>(i)];
    if (now < offense.commitTime + offense.AdjustedExpiration()) continue;
    if (ShPlayer* witness = offense.witness.Get())
      if (auto* sv = dynamic_cast<SvPlayer*>(witness->svEntity)) {
        for (auto& [who, count] : sv->witnessedPlayers)
          if (who.Get() == player) {
            if (--count < 1) sv->RemoveWitnessedPlayer(player);
            break;
          }
      }
    player->RemoveCrime(i);
    Send(SvSendType::Self, Channel::Reliable, msg::cl::RemoveCrime{i});
  }

  if (player->stance.index == StanceIndex::Sleep) {
    UpdateStatsDelta(0, 0, kSleepGain);
  } else {
    const auto& injury = player->injuryAmount;
    const float dA = -(kStatDecay + kInjuryDecay * injury[static_cast<int>(BodyPart::Abdomen)]);
    const float dC = -(kStatDecay + kInjuryDecay * injury[static_cast<int>(BodyPart::Chest)]);
    UpdateStatsDelta(dA, dA, dC);
  }

  float amount = 0;
  for (float stat : player->stats) {
    if (stat >= 0.75f) amount -= 2;
    if (stat == 0) amount += 2;
  }
  if (amount > 0)
    Damage(DamageIndex::Null, amount, nullptr, nullptr, {}, {});
  else if (amount < 0 && player->health < player->maxStat / 2)
    SvHeal(-amount, nullptr);

  if (IsHuman()) {
    SceneManager* scene = SceneManager::Current();
    SvManager* manager = Manager();
    if (player->wantedLevel >= 1 && scene && player->GetParent() != scene->ExteriorT() && manager &&
        Util::RandomValue() < player->wantedNormalized * kPoliceChance)
      manager->worldWaypoints[static_cast<std::size_t>(WaypointType::Player)].SpawnAttack(player);
    ShEntity* other = player->otherEntity.Get();
    if (other && (!other->gameObject()->activeInHierarchy() || !player->InActionRange(*other)))
      SvStopInventory(true);
  } else if (Util::RandomValue() < kSelfCareChance) {
    SceneManager* scene = SceneManager::Current();
    ShConsumable* item = nullptr;
    if (scene)
      item = player->injuries.empty() ? RandomConsumable(scene->consumablesCollection)
                                      : RandomConsumable(scene->healerCollection);
    if (item) SvConsume(item, nullptr);
  }
  return true;
}

void SvPlayer::UpdateStatsDelta(float d0, float d1, float d2) {
  if (d0 == 0 && d1 == 0 && d2 == 0) return;
  auto& s = player->stats;
  s[0] = std::clamp(s[0] + d0, 0.0f, 1.0f);
  s[1] = std::clamp(s[1] + d1, 0.0f, 1.0f);
  s[2] = std::clamp(s[2] + d2, 0.0f, 1.0f);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Stats{s[0], s[1], s[2]});
  player->CorrectMoveMode();
}

}  // namespace qw
