// SvPlayer: crimes and their witnesses, the hands-up demand, restraints,
// the drug test, sentencing and the sentence timer. What a crime costs,
// who may jail whom and where a prisoner goes are the plugins' rules:
// these operations raise the events and keep the bookkeeping.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShRestrained.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientCrime.h"
#include "server/player/SvPlayer.h"
#include "world/ShManager.h"

namespace qw {

namespace {

constexpr float kWitnessNearSqr = 400;     // 20 m: always a witness
constexpr float kWitnessSightRange = 100;  // m: a witness when in sight

float Now() { return static_cast<float>(engine::Time::Get().time()); }

ShPlayer* FindPlayer(std::int32_t id) { return EntityCollections::FindByID<ShPlayer>(id); }

constexpr int kLaw = static_cast<int>(GroupIndex::LawEnforcement);
constexpr int kPrisoner = static_cast<int>(GroupIndex::Prisoner);

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto b = MyConverter::GetBytes(value);
  out.insert(out.end(), b.begin(), b.end());
}

}  // namespace

// A missing job, or one without info, counts as Citizen, so the law enforcement and prisoner tests
// need no null checks of their own.
int SvPlayer::JobGroupIndex() const {
  return job && job->info ? static_cast<int>(job->info->shared.groupIndex)
                          : static_cast<int>(GroupIndex::Citizen);
}

// ---- crimes and witnesses ----------------------------------------------------------

void SvPlayer::SvAddCrime(std::uint8_t crimeIndex, ShEntity* victim) {
  GameEvents::Raise(GameSourceEvent::PlayerCrime, player, crimeIndex, victim);
}

void SvPlayer::SvAddCrime(std::uint8_t crimeIndex, ShPlayer* victim) {
  SvAddCrime(crimeIndex, static_cast<ShEntity*>(victim));
}

// A living victim from law enforcement is its own witness, with no search. Otherwise one nearby
// player is picked and the victim is left out. When the result is false, witness is null.
bool SvPlayer::GetWitness(ShPlayer* victim, ShPlayer*& witness) {
  witness = nullptr;
  if (victim && !victim->IsDead() && GroupOf(victim) == kLaw) {
    witness = victim;
  } else {
    const ShPlayer* criminal = player;
    LocalEntitiesOne(
        [&](ShEntity* e) {
          auto* p = e->Player();
          // An entity may answer Player() with someone other than itself; only a player's own
          // entity is accepted.
          if (!p || p != e || p == victim || p->IsDead()) return false;
          // At 15 m the squared distance is 225, and sight does not matter. At 50 m it is 2500, so
          // the player counts only when the criminal can see them.
          return criminal->DistanceSqr(*p) <= kWitnessNearSqr ||
                 criminal->CanSeeEntity(*p, kWitnessSightRange);
        },
        [&](ShEntity* e) { witness = e->Player(); });
  }
  if (!witness) return false;
  // Records the witness's side of the link only; the offense that names the witness is not touched
  // here.
  if (SvPlayer* w = SvPlayer::Of(witness)) w->AddWitnessedCriminal(player);
  return true;
}

// Keeps one entry per criminal: a second witnessed crime raises the count to 2 and adds no second
// entry.
void SvPlayer::AddWitnessedCriminal(ShPlayer* criminal) {
  if (!criminal) return;
  for (auto& [who, count] : witnessedPlayers)
    if (who.Get() == criminal) {
      ++count;
      return;
    }
  witnessedPlayers.emplace_back(engine::Handle<ShPlayer>(criminal), 1);
}

void SvPlayer::RemoveWitnessedPlayer(ShPlayer* criminal) {
  // Removes the whole entry whatever its count, and sweeps out entries whose player no longer
  // exists.
  std::erase_if(witnessedPlayers, [&](const auto& entry) {
    return !entry.first.Get() || entry.first.Get() == criminal;
  });
}

// True means the same crime is already on record and its repeat delay still runs: with a delay of
// 60 s, one committed 30 s ago blocks and one 60 s ago does not.
bool SvPlayer::InvalidCrime(std::uint8_t crimeIndex) const {
  const float now = Now();
  for (const Offense& o : player->offenses)
    if (o.crime.index == crimeIndex && now - o.commitTime < o.crime.repeatDelay) return true;
  return false;
}

void SvPlayer::ClearWitnessed() {
  // Copied: a criminal's update may reach back into this list.
  const auto seen = std::move(witnessedPlayers);
  // A vector that was moved from has no guaranteed content; clearing makes it certainly empty
  // before the loop.
  witnessedPlayers.clear();
  for (const auto& [who, count] : seen) {
    ShPlayer* criminal = who.Get();
    if (!criminal || criminal->destroyed()) continue;
    // The link is removed on the server first, then the criminal's own client is told. Criminals
    // that are gone are skipped.
    criminal->RemoveWitness(player);
    if (criminal->svEntity)
      criminal->svEntity->Send(SvSendType::Self, Channel::Reliable,
                               msg::cl::RemoveWitness{player->ID});
  }
}

// Each offense becomes one byte for the crime, four per wearable slot, four for the witness and
// four for the age. All records have the same length, so no count is written and a reader must use
// the same slot count.
std::vector<std::uint8_t> SvPlayer::SerializeOffenses() const {
  std::vector<std::uint8_t> blob;
  const float now = Now();
  for (const Offense& o : player->offenses) {
    blob.push_back(o.crime.index);
    // One value per wearable slot, whatever the offense recorded.
    for (int slot = 0; slot < kWearableSlotCount; ++slot)
      PutInt(blob, slot < static_cast<int>(o.wearables.size())
                       ? o.wearables[static_cast<std::size_t>(slot)]
                       : 0);
    const ShPlayer* w = o.witness.Get();
    // 0 stands for no witness, or for one that no longer exists.
    PutInt(blob, w ? w->ID : 0);
    // An age is sent instead of the commit time, so the receiver does not need the server's clock.
    const auto age = MyConverter::GetBytes(now - o.commitTime);
    blob.insert(blob.end(), age.begin(), age.end());
  }
  return blob;
}

void SvPlayer::SvShowCrimes(std::int32_t playerID) {
  ShPlayer* other = FindPlayer(playerID);
  if (!other || other->IsDead() || !other->gameObject() ||
      !other->gameObject()->activeInHierarchy())
    return;
  auto* sv = SvPlayer::Of(other);
  if (!sv) return;
  const std::vector<std::uint8_t> blob = sv->SerializeOffenses();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowCrimes{other->ID, blob});
}

void SvPlayer::SvClearCrimes() {
  player->ClearCrimes();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ClearCrimes{});
}

void SvPlayer::SvHandsUp(std::int32_t victimID) {
  ShPlayer* victim = FindPlayer(victimID);
  if (!victim || !victim->gameObject() || !victim->gameObject()->activeInHierarchy() ||
      !victim->IsMobile())
    return;
  GameEvents::Raise(GameSourceEvent::PlayerHandsUp, player, victim);
}

// ---- restraints ------------------------------------------------------------------------

void SvPlayer::Restrain(ShPlayer* initiator, ShRestrained* restrained) {
  GameEvents::Raise(GameSourceEvent::PlayerRestrain, player, initiator, restrained);
}

void SvPlayer::Unrestrain(ShPlayer* initiator) {
  GameEvents::Raise(GameSourceEvent::PlayerUnrestrain, player, initiator);
}

void SvPlayer::SvFree(std::int32_t restrainedID) {
  if (!player->IsUp()) return;
  ShPlayer* other = FindPlayer(restrainedID);
  if (!other || other->IsDead() || !player->InActionRange(*other)) return;
  auto* restrained = dynamic_cast<ShRestrained*>(other->curEquipable.Get());
  auto* sv = SvPlayer::Of(other);
  if (!restrained || !sv) return;
  // Read before Unrestrain, because the release may take the restraint out of the target's hands.
  const std::int32_t restraint = Util::GetPrefabIndex(restrained->restraint);
  sv->Unrestrain(player);
  // The rules decide: the restraint comes back only when they freed the target.
  if (!other->IsRestrained()) player->TransferItem(DeltaInv::AddToMe, restraint, 1, true);
}

// ---- jail ------------------------------------------------------------------------------------

int SvPlayer::SvGoToJail() {
  // The return value is the fine, and 0 means nothing happened: dead, not restrained, already a
  // prisoner, or nothing to pay.
  if (player->IsDead() || !player->IsRestrained() || JobGroupIndex() == kPrisoner) return 0;
  int fine = 0;
  float jailTime = 0;
  for (const Offense& o : player->offenses) {
    fine += o.crime.fine;
    jailTime += o.crime.jailtime;
  }
  // Offenses that carry jail time but no fine do not lead to jail. Fines of 50 and 100 with times
  // of 30 and 60 raise the event with 90 and 150.
  if (fine <= 0) return 0;
  GameEvents::Raise(GameSourceEvent::PlayerGoToJail, player, jailTime, fine);
  return fine;
}

void SvPlayer::SvJailCriminal(std::int32_t criminalID) {
  ShPlayer* criminal = FindPlayer(criminalID);
  if (!criminal) return;
  GameEvents::Raise(GameSourceEvent::PlayerJailCriminal, player, criminal);
}

void SvPlayer::StartJailTimer(float jailTime) {
  // Two timers would both hand back the job and respawn the player.
  if (jailTimer_) StopRoutine(jailTimer_);
  jailTimer_ = StartRoutine(JailTimer(jailTime));
  Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowTimer{jailTime});
}

// Looks once a second and has three ends. Death hands back the job without a respawn, a job
// changed by something else only runs JailDone, and a served sentence does all three. Release can
// come up to about a second late.
engine::Routine SvPlayer::JailTimer(float jailTime) {
  jailExitTime = Now() + jailTime;
  // A sentence of zero or less skips the waiting and goes straight to the release.
  if (Now() < jailExitTime) {
    co_await engine::WaitSeconds{1};
    for (;;) {
      if (player->IsDead()) {
        SvTrySetJob(spawnJobIndex, true, false);
        JailDone();
        jailTimer_ = 0;
        co_return;
      }
      if (JobGroupIndex() != kPrisoner) {
        JailDone();
        jailTimer_ = 0;
        co_return;
      }
      // Checked last, so a death or a job change noticed in the same pass takes precedence over
      // the release.
      if (Now() >= jailExitTime) break;
      co_await engine::WaitSeconds{1};
    }
  }
  // Cleared before the job change and the respawn, so that a new sentence started from either
  // would not try to stop the routine that is still running.
  jailTimer_ = 0;
  SvTrySetJob(spawnJobIndex, true, false);
  Respawn();
  JailDone();
}

// Owners are always lawful in their own apartment. Law enforcement is lawful only where the owner
// is wanted, and an apartment without an owner is unlawful for everyone.
bool SvPlayer::ApartmentUnlawful(ShPlayer* apartmentOwner) const {
  return player != apartmentOwner &&
         (JobGroupIndex() != kLaw || !apartmentOwner || apartmentOwner->wantedLevel == 0);
}

bool SvPlayer::ApartmentTrespassing(ShPlayer* apartmentOwner) const {
  return trespassing && ApartmentUnlawful(apartmentOwner);
}

void SvPlayer::SvDrugTest(std::int32_t testeeID) {
  if (JobGroupIndex() != kLaw) return;
  ShPlayer* testee = FindPlayer(testeeID);
  if (!testee || testee->IsDead()) return;
  SvPlayer* sv = SvPlayer::Of(testee);
  if (!sv) return;
  const bool drugged = std::any_of(testee->injuries.begin(), testee->injuries.end(),
                                   [](const Injury& i) { return i.effect == BodyEffect::Drugged; });
  // The cast picks the ShEntity overload; a bare nullptr would fit both versions of SvAddCrime.
  // The crime has no victim and is raised against the one tested.
  if (drugged) sv->SvAddCrime(CrimeIndex::Intoxication, static_cast<ShEntity*>(nullptr));
  const char* result = drugged ? "Test Positive" : "Test Negative";
  // Both sides get the same text, the tested player first and then the officer.
  sv->SendGameMessage(result);
  SendGameMessage(result);
}

}  // namespace qw
