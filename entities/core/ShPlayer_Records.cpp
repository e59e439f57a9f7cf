// The player's two records that server rules and plugins change and both
// roles evaluate alike: injuries per body part with their healing and the
// view sway of injured arms, and offenses with the wanted level.
#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClient.h"
#include "world/ShManager.h"

namespace qw {

namespace {

constexpr float kSwayScale = 0.5f;
constexpr int kDisguiseSlots = 3;  // changed worn items that make a disguise

// An effect outside the decay table gets 0, so HealInjuries leaves such an injury at its full
// amount instead of reading past the array.
int DecayOf(BodyEffect effect) {
  const int e = static_cast<int>(effect);
  if (e < 0 || e >= static_cast<int>(ShPlayer::injuryDecay.size())) return 0;
  return ShPlayer::injuryDecay[static_cast<size_t>(e)];
}

// Draws points from the square and drops those in the corners, which keeps the spread even over
// the disc; roughly four in five draws pass.
engine::Vector2 RandomInUnitCircle() {
  for (;;) {
    engine::Vector2 p{Util::RandomRange(-1.0f, 1.0f), Util::RandomRange(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1) return p;
  }
}

}  // namespace

// ---- injuries ------------------------------------------------------------------

void ShPlayer::AddInjury(BodyPart part, BodyEffect effect, uint8_t amount) {
  injuries.emplace_back(part, effect, amount);
  UpdateInjuries();
}

// The index is a position in the current list, so it only names the same injury on both roles
// while their lists keep the same order.
void ShPlayer::RemoveInjury(int index) {
  if (index < 0 || index >= static_cast<int>(injuries.size())) return;
  injuries.erase(injuries.begin() + index);
  UpdateInjuries();
}

void ShPlayer::ClearInjuries() {
  injuries.clear();
  UpdateInjuries();
}

// Rebuilds the totals per body part from the list, so every change to injuries must end here.
// Without a game object only the totals are refreshed.
void ShPlayer::UpdateInjuries() {
  injuryAmount.fill(0);
  for (const Injury& injury : injuries) {
    const int part = static_cast<int>(injury.part);
    if (part < 0 || part >= static_cast<int>(injuryAmount.size())) continue;
    injuryAmount[static_cast<size_t>(part)] += injury.amount;
  }
  // Capped after summing, so the list keeps its full amounts and removing one injury may still
  // leave the part at the cap.
  for (float& total : injuryAmount) total = std::min(total, kInjuryCap);
  if (!gameObject()) return;
  // The role test runs the sway on one side only: humans on a client, others where isClient is
  // false. armSway stops a second routine from starting beside the first.
  if (IsSimulated() && !armSway && isHuman == ShManager::isClient &&
      injuryAmount[static_cast<size_t>(BodyPart::Arms)] > 0)
    StartRoutine(ArmSway());
  if (IsClientMain() && clPlayer) clPlayer->RefreshInjuries();
}

uint8_t ShPlayer::DecayedAmount(const Injury& injury) {
  // In int: a byte would wrap (10 - 20 = 246) and never heal away.
  return static_cast<uint8_t>(std::max(0, int{injury.amount} - DecayOf(injury.effect)));
}

void ShPlayer::HealInjuries() {
  // Walks backwards so an erase shifts only entries already handled, and the index sent is the
  // position at the moment of removal.
  for (int i = static_cast<int>(injuries.size()) - 1; i >= 0; --i) {
    Injury& injury = injuries[static_cast<size_t>(i)];
    // With a decay of 20, an amount of 30 drops to 10 and stays, while 20 reaches 0 and is removed
    // by the server.
    if (int{injury.amount} - DecayOf(injury.effect) > 0) {
      injury.amount = DecayedAmount(injury);
    } else if (ShManager::isServer) {
      injuries.erase(injuries.begin() + i);
      if (svEntity) svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::RemoveInjury{i});
    }
    // A client keeps a spent injury until the server's RemoveInjury.
  }
  UpdateInjuries();
}

engine::Routine ShPlayer::InjuryMaintenance() {
  co_await engine::NextFrame{};
  // The routine ends for good at death; healing afterwards needs a new start.
  while (!IsDead()) {
    HealInjuries();
    co_await engine::WaitSeconds{kInjuryStep};
  }
}

engine::Routine ShPlayer::ArmSway() {
  armSway = true;
  engine::Vector2 current, goal;
  double nextChange = 0;
  for (;;) {
    const float arms = injuryAmount[static_cast<size_t>(BodyPart::Arms)];
    // Clearing the flag on the way out lets UpdateInjuries start the routine again at the next arm
    // injury.
    if (arms <= 0) {
      armSway = false;
      co_return;
    }
    const double now = engine::Time::Get().time();
    if (now >= nextChange) {
      // The old goal becomes the new starting point, so the sway changes direction without a jump.
      current = goal;
      goal = RandomInUnitCircle();
      nextChange = now + 1;
    }
    // Runs from 1 down to 0 over the second: with 0.25 s left the sway is a quarter current and
    // three quarters goal.
    const float t = std::clamp(static_cast<float>(nextChange - now), 0.0f, 1.0f);
    const float scale = arms * static_cast<float>(engine::Time::Get().deltaTime()) * kSwayScale;
    const engine::Vector2 sway{(goal.x + (current.x - goal.x) * t) * scale,
                               (goal.y + (current.y - goal.y) * t) * scale};
    Orient(sway.x, sway.y);
    co_await engine::NextFrame{};
  }
}

// ---- crimes and the wanted level -----------------------------------------------

void ShPlayer::AddCrime(uint8_t crimeIndex, ShPlayer* witness) {
  if (crimeIndex >= ShManager::kCrimeCount || !manager) {
    engine::Log::Warn("[SVR] No crime {0} to record for {1}", int{crimeIndex}, displayName);
    return;
  }
  // Keeps what was worn at the time of the crime, as the baseline for the later disguise test.
  std::vector<int> wearables;
  for (int slot = 0; slot < kWearableSlotCount; ++slot) wearables.push_back(WornIndex(slot));
  offenses.emplace_back(manager->GetCrime(crimeIndex), std::move(wearables),
                        engine::Handle<ShPlayer>(witness), 0.0f);
  UpdateWantedLevel(false);
  if (!ShManager::isServer && clPlayer)
    clPlayer->ShowGameMessage("Committed Crime: " + offenses.back().crime.crimeName);
}

void ShPlayer::RemoveCrime(int index) {
  if (index < 0 || index >= static_cast<int>(offenses.size())) return;
  offenses.erase(offenses.begin() + index);
  UpdateWantedLevel(false);
}

void ShPlayer::ClearCrimes() {
  if (ShManager::isServer) {
    // Has to come before the clear, since the offenses hold the only witness handles used here.
    for (const Offense& offense : offenses)
      if (ShPlayer* w = offense.witness.Get(); w && w->svPlayer)
        w->svPlayer->RemoveWitnessedPlayer(this);
  } else if (IsClientMain() && clPlayer) {
    clPlayer->ShowGameMessage("Crimes Cleared");
  }
  offenses.clear();
  UpdateWantedLevel(false);
}

void ShPlayer::RemoveWitness(ShPlayer* witness) {
  // The offense itself stays and merely loses its witness.
  for (Offense& offense : offenses)
    if (witness && offense.witness.Get() == witness) offense.witness.Reset();
  UpdateWantedLevel(false);
}

int ShPlayer::WantedLevelFor(float seconds) {
  // Rounds up, so any positive sum gives at least level 1 and 1.2 units give 2; the cap is
  // kMaxWanted.
  return static_cast<int>(std::ceil(std::min(seconds / kWantedUnit, float{kMaxWanted})));
}

// Passing false keeps each offense's disguised flag and just sums again.
void ShPlayer::UpdateWantedLevel(bool reevaluateDisguise) {
  float sum = 0;
  for (Offense& offense : offenses) {
    if (reevaluateDisguise) {
      offense.disguised = false;
      int changed = 0;
      for (int slot = 0; slot < kWearableSlotCount; ++slot) {
        const int worn = WornIndex(slot);
        if (worn == 0) continue;  // nothing in the slot: not a change
        const auto& empty = manager ? manager->nullWearable[static_cast<size_t>(slot)] : nullptr;
        const int emptyIndex = empty ? Util::GetPrefabIndex(empty->name()) : 0;
        const int recorded =
            slot < static_cast<int>(offense.wearables.size()) ? offense.wearables[slot] : 0;
        // An emptied slot does not count, nor does an unchanged item. Two new items leave the flag
        // false; the third sets it and ends the search.
        if (worn != emptyIndex && worn != recorded && ++changed == kDisguiseSlots) {
          offense.disguised = true;
          break;
        }
      }
    }
    sum += offense.AdjustedExpiration();
  }
  wantedLevel = WantedLevelFor(sum);
  wantedNormalized = static_cast<float>(wantedLevel) / kMaxWanted;
  if (IsClientMain() && clPlayer) clPlayer->RefreshCrimes(wantedNormalized);
}

// Counts every recorded offense, witnessed or not; an empty list gives 0.
int ShPlayer::GetFineAmount() const {
  int fine = 0;
  for (const Offense& offense : offenses) fine += offense.crime.fine;
  return fine;
}

}  // namespace qw
