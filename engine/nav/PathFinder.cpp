/*
 * Answers queued searches in the order they were started, after the work items queued before that
 * update. Each entry leaves its queue before its function runs, so that function can queue or
 * cancel others without disturbing the one in use.
 */
#include "engine/nav/PathFinder.h"

#include <algorithm>

namespace qw::engine {

namespace {
// Start and end are snapped to the mesh within this of them.
constexpr Vector3 kSnapExtents{4, 8, 4};
}  // namespace

NavMesh* PathFinder::Graph(int index) const {
  if (index < 0 || index >= static_cast<int>(graphs_.size())) return nullptr;
  return graphs_[static_cast<std::size_t>(index)];
}

PathFinder::SearchId PathFinder::StartSearch(int graphIndex, Vector3 start, Vector3 end,
                                             Done done) {
  const SearchId id = nextId_++;
  searches_.push_back({id, graphIndex, start, end, std::move(done)});
  return id;
}

bool PathFinder::Cancel(SearchId id) {
  auto it = std::find_if(searches_.begin(), searches_.end(),
                         [id](const Search& s) { return s.id == id; });
  if (it == searches_.end()) return false;
  searches_.erase(it);
  return true;
}

bool PathFinder::Pending(SearchId id) const {
  return std::any_of(searches_.begin(), searches_.end(),
                     [id](const Search& s) { return s.id == id; });
}

void PathFinder::Update(int maxSearches) {
  // Only what is queued now: a work item may queue another.
  for (std::size_t n = work_.size(); n > 0 && !work_.empty(); --n) {
    auto work = std::move(work_.front());
    work_.pop_front();
    work();
  }
  for (int i = 0; i < maxSearches && !searches_.empty(); ++i) {
    Search s = std::move(searches_.front());
    searches_.pop_front();
    std::optional<NavPath> path;
    // The index is resolved only now, so a search sees the graphs set last; a bad index or null
    // graph still reaches the callback, as none.
    if (NavMesh* graph = Graph(s.graph)) path = graph->FindPath(s.start, s.end, {}, kSnapExtents);
    if (s.done) s.done(std::move(path));
  }
}

void PathFinder::Flush(int rounds) {
  // Each round answers up to 16 searches, so 40 queued ones take three rounds; whatever the last
  // round leaves stays queued.
  for (int i = 0; i < rounds && (!searches_.empty() || !work_.empty()); ++i) Update();
}

}  // namespace qw::engine
