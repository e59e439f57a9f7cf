/*
 * Keeps a job's list of human holders, picks the state its characters fall back to, and compares
 * jobs. The member functions read the holder and the job description that Initialize stores, and
 * either may still be null.
 */
#include "server/plugin/Job.h"

#include <functional>
#include <typeinfo>

#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"

namespace qw {

bool Job::IsCriminal() const {
  return info && (info->shared.groupIndex == GroupIndex::Criminal ||
                  info->shared.groupIndex == GroupIndex::Gang);
}

void Job::MessageAllEmployees(const std::string& message) const {
  if (!info) return;
  // SetJob lists only humans here, so spawned characters get no message.
  for (ShPlayer* member : info->members)
    if (member->svPlayer) member->svPlayer->SendGameMessage(message);
}

void Job::SetJob() {
  if (info && player && player->isHuman && !info->members.Contains(player))
    info->members.Add(player);
}

void Job::RemoveJob() {
  if (info && player && player->isHuman) info->members.Remove(player);
}

void Job::ResetJobAI() {
  ServerPlayerService* sv = player ? player->svPlayer : nullptr;
  if (!sv) return;
  if (sv->Stopped()) {
    sv->SetState(static_cast<int>(StateIndex::Stop));
  } else if (player->characterType == CharacterType::Mob) {
    // SetState's result decides the fallback: Waypoint is tried only when Wander is refused.
    if (!sv->SetState(static_cast<int>(StateIndex::Wander)))
      sv->SetState(static_cast<int>(StateIndex::Waypoint));
  } else if (player->characterType == CharacterType::Human) {
    sv->SetState(static_cast<int>(StateIndex::Waypoint));
  }
}

bool Job::Equals(const Job* other) const {
  if (!other) return false;
  if (other == this) return true;
  // Dereferencing makes typeid compare run-time classes, so a derived job never equals its base.
  if (typeid(*this) != typeid(*other)) return false;
  return info && other->info && info->shared.jobIndex == other->info->shared.jobIndex;
}

// Equal jobs share an index and so a hash; an equal hash alone doesn't prove equality.
size_t Job::GetHashCode() const { return std::hash<int>()(info ? info->shared.jobIndex : 0); }

}  // namespace qw
