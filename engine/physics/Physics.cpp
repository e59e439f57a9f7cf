#include "engine/physics/Physics.h"

#include "engine/state/ProcessState.h"

namespace qw::engine {

std::set<std::pair<int64_t, int64_t>>& Physics::Ignored() {
  static std::set<std::pair<int64_t, int64_t>>& pairs =
      ProcessWide<std::set<std::pair<int64_t, int64_t>>>("ignored collider pairs");
  return pairs;
}

static std::pair<int64_t, int64_t> PairOf(const Collider* a, const Collider* b) {
  int64_t x = a->InstanceId(), y = b->InstanceId();
  return x < y ? std::pair{x, y} : std::pair{y, x};
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  if (!a || !b || a == b) return;
  if (ignore) {
    if (!Ignored().insert(PairOf(a, b)).second) return;
    ++a->ignoredPairs_;
    ++b->ignoredPairs_;
  } else {
    if (Ignored().erase(PairOf(a, b)) == 0) return;
    a->ignoredPairs_ = std::max(0, a->ignoredPairs_ - 1);
    b->ignoredPairs_ = std::max(0, b->ignoredPairs_ - 1);
  }
  if (Scene* s = a->scene()) s->physics().ExclusionChanged(a, b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  return a && b && Ignored().count(PairOf(a, b)) != 0;
}

void Physics::ClearIgnoredPairs() { Ignored().clear(); }

}  // namespace qw::engine
