// The server's path finder over its navigation graphs: path searches are
// queued and answered later, on the main thread, through their callbacks,
// a few per update; work items (graph changes such as penalty edits) are
// queued too and run at the start of the next update, before any search.
// A search can be cancelled, and then its callback never runs, so whoever
// started it decides what becomes of it. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "engine/nav/NavMesh.h"

namespace qw::engine {

class PathFinder {
 public:
  // Searches answered per update; the rest wait for the next one.
  static constexpr int kSearchesPerUpdate = 16;

  using SearchId = std::uint64_t;
  // The path, or none when no path could be searched (no graph, an end
  // off the mesh). An incomplete path leads as near the end as it gets.
  using Done = std::function<void(std::optional<NavPath>)>;

  // The graphs by index; null entries are graphs that are missing.
  void SetGraphs(std::vector<NavMesh*> graphs) { graphs_ = std::move(graphs); }
  NavMesh* Graph(int index) const;

  // A search on one graph; its id (never 0).
  SearchId StartSearch(int graphIndex, Vector3 start, Vector3 end, Done done);
  // False when the search was answered already or is unknown.
  bool Cancel(SearchId id);
  bool Pending(SearchId id) const;
  std::size_t pendingSearches() const { return searches_.size(); }

  void QueueWorkItem(std::function<void()> work) { work_.push_back(std::move(work)); }
  std::size_t pendingWorkItems() const { return work_.size(); }

  // The work items queued so far, then up to maxSearches searches. Work
  // items and searches queued meanwhile wait for the next update.
  void Update(int maxSearches = kSearchesPerUpdate);
  // Updates until nothing is queued (tests, shutdown); at most `rounds`.
  void Flush(int rounds = 1000);

 private:
  struct Search {
    SearchId id = 0;
    int graph = -1;
    Vector3 start, end;
    Done done;
  };
  std::vector<NavMesh*> graphs_;
  std::deque<Search> searches_;
  std::deque<std::function<void()>> work_;
  SearchId nextId_ = 1;
};

}  // namespace qw::engine
