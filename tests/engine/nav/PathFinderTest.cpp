// The path finder's queue over a small floor: searches answered on a later
// update, work items before searches, cancelling, and graphs that are missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/NavInput.h"
#include "engine/nav/PathFinder.h"

namespace qw::engine {
namespace {

// Each caller keeps the returned mesh in a local declared before its PathFinder. The finder is
// handed only the raw pointer, and locals go in reverse order, so the mesh outlives it.
std::unique_ptr<NavMesh> Floor() {
  NavInput in;
  in.AddBox({0, -0.5f, 0}, {60, 1, 60});
  std::string why;
  auto mesh = NavMesh::Build(in, Bounds({0, 2, 0}, {60, 8, 60}), NavBuildSettings{}, &why);
  // An EXPECT, since ASSERT can't be used in a function that returns a value. A failed build is
  // reported with its reason and the null still goes back to the caller.
  EXPECT_TRUE(mesh) << why;
  return mesh;
}

TEST(PathFinder, AnswersOnUpdateAfterTheWorkQueuedBeforeIt) {
  auto mesh = Floor();
  PathFinder finder;
  finder.SetGraphs({mesh.get()});
  std::vector<std::string> order;
  std::optional<NavPath> got;
  // The callback writes to locals by reference, so order and got must live until the search is
  // answered.
  const auto id = finder.StartSearch(0, {-20, 0, -20}, {20, 0, 20}, [&](std::optional<NavPath> p) {
    order.push_back("search");
    got = std::move(p);
  });
  // Queued after the search, yet expected to run before it.
  finder.QueueWorkItem([&] { order.push_back("work"); });
  EXPECT_TRUE(finder.Pending(id));
  EXPECT_TRUE(order.empty());  // nothing before the update
  finder.Update();
  EXPECT_EQ(order, (std::vector<std::string>{"work", "search"}));
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->complete);
  EXPECT_GE(got->corners.size(), 2u);
  EXPECT_FALSE(finder.Pending(id));
}

TEST(PathFinder, ACancelledSearchIsNeverAnswered) {
  auto mesh = Floor();
  PathFinder finder;
  finder.SetGraphs({mesh.get()});
  int answers = 0;
  const auto id = finder.StartSearch(0, {0, 0, 0}, {10, 0, 0}, [&](auto) { ++answers; });
  EXPECT_TRUE(finder.Cancel(id));
  EXPECT_FALSE(finder.Cancel(id));
  // Emptying the queue must not bring the cancelled callback back.
  finder.Flush();
  EXPECT_EQ(answers, 0);
}

TEST(PathFinder, SearchesOnAMissingGraphOrOffTheMeshAnswerNone) {
  auto mesh = Floor();
  PathFinder finder;
  finder.SetGraphs({mesh.get(), nullptr});
  // Of the two graphs set, 0 is real and 1 is null; -1 and 5 lie outside the list. The last end
  // point, x = 500, is far beyond the floor's edge at 30.
  struct Case {
    int graph;
    Vector3 end;
    bool found;
  } cases[] = {{0, {10, 0, 0}, true},
               {1, {10, 0, 0}, false},
               {-1, {10, 0, 0}, false},
               {5, {10, 0, 0}, false},
               {0, {500, 0, 0}, false}};
  for (const Case& c : cases) {
    bool answered = false, found = false;
    finder.StartSearch(c.graph, {0, 0, 0}, c.end, [&](std::optional<NavPath> p) {
      answered = true;
      found = p.has_value();
    });
    finder.Update();
    EXPECT_TRUE(answered) << c.graph;
    EXPECT_EQ(found, c.found) << c.graph << " " << c.end.x;
  }
}

TEST(PathFinder, AnUpdateAnswersAtMostItsShareOfSearches) {
  auto mesh = Floor();
  PathFinder finder;
  finder.SetGraphs({mesh.get()});
  int answers = 0;
  // Three more than one update answers, so the second update has exactly 3 left.
  for (int i = 0; i < PathFinder::kSearchesPerUpdate + 3; ++i)
    finder.StartSearch(0, {0, 0, 0}, {5, 0, 5}, [&](auto) { ++answers; });
  finder.Update();
  EXPECT_EQ(answers, PathFinder::kSearchesPerUpdate);
  finder.Update();
  EXPECT_EQ(answers, PathFinder::kSearchesPerUpdate + 3);
}

TEST(NavGraph, ConnectionsCentresAndLinks) {
  auto mesh = Floor();
  auto at = mesh->NearestPoint({0, 0, 0});
  ASSERT_TRUE(at);
  const auto next = mesh->Connections(at->poly);
  EXPECT_FALSE(next.empty());
  for (NavPolyRef n : next) {
    EXPECT_NE(n, at->poly);
    EXPECT_TRUE(mesh->PolyCenter(n));
    EXPECT_FALSE(mesh->IsOffMeshLink(n));
  }
  const auto centre = mesh->PolyCenter(at->poly);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->y, 0, 0.5f);
  // Reference 0 names no polygon: it has no neighbours and no centre.
  EXPECT_TRUE(mesh->Connections(0).empty());
  EXPECT_FALSE(mesh->PolyCenter(0));
}

}  // namespace
}  // namespace qw::engine
