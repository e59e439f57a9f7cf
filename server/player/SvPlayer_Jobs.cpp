// SvPlayer: taking, changing and leaving jobs with their items, the boss
// requests, experience, rank and the reward event.
#include <algorithm>
#include <utility>
#include <vector>

#include "entities/core/EntityCollections.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWearable.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClientJobs.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// Given on every new job, within the range of 1 to 25 that SetExperience keeps.
constexpr int kStartExperience = 5;
constexpr int kMaxExperience = 25;

}  // namespace

// Replaces the job object and resets experience and rank. When the job type has no creator, or the
// creator returns null, a plain Job is used, so job is set on return unless info was null.
void SvPlayer::InitializeJob(const std::shared_ptr<JobInfo>& info, int rank) {
  if (!info) return;
  job = info->jobType && info->jobType->create ? info->jobType->create() : nullptr;
  if (!job) job = std::make_unique<Job>();
  job->svManager = Manager();
  job->Initialize(player, info.get());
  player->experience = kStartExperience;
  player->rank = rank;
}

void SvPlayer::SvTrySetJob(int jobIndex, bool addJobItems, bool collectCost) {
  SvManager* manager = Manager();
  if (!manager || !manager->api || manager->api->Jobs.empty()) return;
  const auto& jobs = manager->api->Jobs;
  // An index outside the list selects job 0: with 10 jobs, both -1 and 12 do so.
  const std::size_t index =
      jobIndex >= 0 && static_cast<std::size_t>(jobIndex) < jobs.size() ? jobIndex : 0;
  const std::shared_ptr<JobInfo>& newJob = jobs[index];
  // Players that are not human never pay and are not held to the member limit. A maxCount of 0
  // means no limit.
  if (!player->isHuman) {
    collectCost = false;
  } else if (newJob->maxCount > 0 &&
             static_cast<int>(newJob->members.Count()) >= newJob->maxCount) {
    SendGameMessage("Job positions are full");
    return;
  }
  SvSetJob(newJob, addJobItems, collectCost);
}

void SvPlayer::SvSetJob(const std::shared_ptr<JobInfo>& newJob, bool addJobItems,
                        bool collectCost) {
  if (!newJob) return;
  const int rank = newJob->LimitRank(spawnJobRank);
  // Items and payment come first, so a player who cannot pay keeps the old job untouched.
  if (addJobItems && !AddJobItems(*newJob, 0, rank, collectCost)) return;
  // Setting the job the player already has keeps its object, experience and rank; only the items
  // above and SetJob below are repeated.
  if (!job || !job->info || job->info->shared.jobIndex != newJob->shared.jobIndex) {
    // The old job is taken down before InitializeJob replaces the object.
    if (job) job->RemoveJob();
    InitializeJob(newJob, rank);
    Send(SvSendType::All, Channel::Reliable, msg::cl::SetJob{player->ID, newJob->shared.jobIndex});
  }
  job->SetJob();
}

// Works in three steps: list what is missing from startRank through rank, charge for it, then hand
// it out. A player short of money therefore gets nothing at all. Without an upgrade entry for the
// rank there is nothing to grant, and that counts as success.
bool SvPlayer::AddJobItems(const JobInfo& newJob, int startRank, int rank, bool collectCost) {
  if (rank >= static_cast<int>(newJob.upgrades.size())) return true;
  SceneManager* scene = SceneManager::Current();
  if (!scene) return true;
  struct Grant {
    std::int32_t index;
    int missing;
  };
  std::vector<Grant> grants;
  std::int64_t cost = 0;
  for (int r = std::max(startRank, 0); r <= rank; ++r) {
    for (const InventoryStruct& entry : newJob.upgrades[static_cast<std::size_t>(r)].items) {
      const std::int32_t index = Util::GetPrefabIndex(entry.itemName);
      const ShItem* item = scene->GetEntity(index) ? scene->GetEntity<ShItem>(index) : nullptr;
      if (!item) continue;
      // An entry of 5 with 2 already held leaves 3 missing; at a value of 40 that costs 120.
      // Holding more than the entry gives a negative number, which is neither charged nor granted.
      const int missing = entry.count - player->MyItemCount(index);
      // Recorded even when nothing is missing, so that a wearable already owned is still put on
      // below.
      grants.push_back({index, missing});
      if (collectCost && missing > 0) cost += std::int64_t{item->value} * missing;
    }
  }
  if (collectCost && cost > 0) {
    if (player->MyMoneyCount() < cost) {
      SendGameMessage("You need $" + std::to_string(cost) + " for equipment");
      return false;
    }
    // The cost is at most the money held, which the check above ensured, so it fits the 32-bit
    // amount.
    player->TransferItem(DeltaInv::RemoveFromMe, player->MoneyIndex(),
                         static_cast<std::int32_t>(cost), true);
  }
  for (const Grant& g : grants) {
    // Added before wearing, because SvSetWearable refuses an item the player does not have.
    if (g.missing > 0) player->TransferItem(DeltaInv::AddToMe, g.index, g.missing, true);
    if (const ShWearable* w = scene->GetEntity<ShWearable>(g.index); w && player->CanWear(w))
      SvSetWearable(g.index);
  }
  return true;
}

void SvPlayer::SvResetJob() { SvTrySetJob(spawnJobIndex, true, false); }

// A boss counts only while it still has the job it spawned with.
bool SvPlayer::IsValidBoss() const { return player && player->boss && JobIndex() == spawnJobIndex; }

void SvPlayer::SvGetJob(int employerID) {
  auto* boss = EntityCollections::FindByID<ShPlayer>(employerID);
  auto* bossSv = boss ? dynamic_cast<SvPlayer*>(boss->svEntity) : nullptr;
  // Asking for the job one already has ends here, so nobody pays for its items again through this
  // request.
  if (!bossSv || !bossSv->IsValidBoss() || !bossSv->job ||
      JobsEqual(bossSv->job.get(), job.get()) || !player->InActionRange(*boss))
    return;
  const JobInfo* info = bossSv->job->info;
  if (info->characterType != CharacterType::All && info->characterType != player->characterType) {
    SendGameMessage("You're not the correct mob type for this job");
    return;
  }
  // Only criminal employers refuse wanted players; other jobs do not look at the wanted level
  // here.
  if (bossSv->job->IsCriminal() && player->wantedLevel >= 1) {
    SendGameMessage("We don't accept wanted criminals");
    return;
  }
  // IsValidBoss ensured that the spawn job is the boss's current job. The equipment is charged to
  // the new member.
  SvTrySetJob(bossSv->spawnJobIndex, true, true);
}

// Only a boss of the player's own job can release it. The player goes back to its own spawn job
// and gets that job's items without paying.
void SvPlayer::SvQuitJob(int employerID) {
  auto* boss = EntityCollections::FindByID<ShPlayer>(employerID);
  auto* bossSv = boss ? dynamic_cast<SvPlayer*>(boss->svEntity) : nullptr;
  if (!bossSv || !bossSv->IsValidBoss() || !JobsEqual(bossSv->job.get(), job.get()) ||
      !player->InActionRange(*boss))
    return;
  SvTrySetJob(spawnJobIndex, true, false);
}

// Changes neither experience nor money itself; both numbers are handed to the event.
void SvPlayer::Reward(int experienceDelta, int moneyDelta) {
  GameEvents::Raise(GameSourceEvent::PlayerReward, player, experienceDelta, moneyDelta);
}

// Values outside the range are clamped, so 30 becomes 25 and 0 becomes 1, and the client receives
// the clamped value.
void SvPlayer::SetExperience(int experience, bool showMessage) {
  player->experience = std::clamp(experience, 1, kMaxExperience);
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Experience{player->experience, showMessage});
}

// The job limits the rank; without a job it is 0 whatever was asked for.
void SvPlayer::SetRank(int rank) {
  player->rank = job && job->info ? job->info->LimitRank(rank) : 0;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Rank{player->rank});
}

}  // namespace qw
