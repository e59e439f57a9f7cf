/*
 * Keeps pairwise exclusions in a process-wide map, each pair stored from both ends by instance id.
 * Every change also updates the colliders' ignoredPairs_, which lets GetIgnoreCollision answer
 * most pairs without touching the map. After a change the scene of the first collider is told, so
 * its world can drop contacts already found.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/state/ProcessState.h"

namespace qw::engine {

std::unordered_map<int64_t, Physics::Exclusions>& Physics::Excluded() {
  static std::unordered_map<int64_t, Exclusions>& byCollider =
      ProcessWide<std::unordered_map<int64_t, Exclusions>>("collider exclusions");
  return byCollider;
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  if (ignore) {
    // Keeps the lists free of duplicates, which ignoredPairs_ and IgnoredPairCount rely on.
    if (GetIgnoreCollision(a, b)) return;
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}}) {
      Exclusions& e = Excluded()[self->InstanceId()];
      e.collider = self;
      e.others.push_back(other->InstanceId());
      self->ignoredPairs_ = static_cast<int>(e.others.size());
    }
  } else {
    if (!GetIgnoreCollision(a, b)) return;
    for (auto [self, other] : {std::pair{a, b}, std::pair{b, a}})
      Drop(self->InstanceId(), other->InstanceId());
  }
  if (Scene* s = a->scene()) s->physics().ExclusionChanged(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  if (!a || !b || a->ignoredPairs_ == 0 || b->ignoredPairs_ == 0) return false;
  // The shorter list is searched; a collider excludes a handful at most.
  if (b->ignoredPairs_ < a->ignoredPairs_) std::swap(a, b);
  auto it = Excluded().find(a->InstanceId());
  if (it == Excluded().end()) return false;
  const std::vector<int64_t>& others = it->second.others;
  return std::find(others.begin(), others.end(), b->InstanceId()) != others.end();
}

// The counts are zeroed while the handles are still in the map; a stale count would send later
// checks and destructors to entries that are gone.
void Physics::ClearIgnoredPairs() {
  for (auto& [id, e] : Excluded())
    if (Collider* c = e.collider.Get()) c->ignoredPairs_ = 0;
  Excluded().clear();
}

std::size_t Physics::IgnoredPairCount() {
  std::size_t ends = 0;
  for (const auto& [id, e] : Excluded()) ends += e.others.size();
  return ends / 2;
}

void Physics::ForgetCollider(const Collider& gone) {
  auto it = Excluded().find(gone.InstanceId());
  if (it == Excluded().end()) return;
  // Moved out first, because the entry that owns the list is erased before the loop.
  const std::vector<int64_t> others = std::move(it->second.others);
  Excluded().erase(it);
  for (int64_t other : others) Drop(other, gone.InstanceId());
}

void Physics::Drop(int64_t self, int64_t other) {
  auto it = Excluded().find(self);
  if (it == Excluded().end()) return;
  std::vector<int64_t>& others = it->second.others;
  std::erase(others, other);
  // The count is taken before the erase below, which would leave the reference to the list
  // dangling.
  if (Collider* c = it->second.collider.Get()) c->ignoredPairs_ = static_cast<int>(others.size());
  if (others.empty()) Excluded().erase(it);
}

}  // namespace qw::engine
