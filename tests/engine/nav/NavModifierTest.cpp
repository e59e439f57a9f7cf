// Navigation modifiers: the cuts they give and what a cut does to a mesh
// built over a low bed that characters could otherwise step onto.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavModifier.h"

namespace qw::engine {
namespace {

// A 60 m square floor with its top at y = 0 and a bed 10 m by 2 m, 0.3 m
// high, across the way from z = -5 to z = 5.
NavInput FloorWithBed() {
  NavInput in;
  in.AddBox({0, -0.5f, 0}, {60, 1, 60});
  in.AddBox({0, 0.15f, 0}, {10, 0.3f, 2});
  return in;
}
const Bounds kBounds({0, 2, 0}, {60, 8, 60});
const Vector3 kSouth{0, 0, -5}, kNorth{0, 0, 5};

// Whether any point of the path's segments lies over the bed's footprint.
bool CrossesBed(const NavPath& path) {
  for (std::size_t i = 1; i < path.corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.02f) {
      const Vector3 p = path.corners[i - 1] + (path.corners[i] - path.corners[i - 1]) * t;
      if (std::abs(p.x) < 5 && std::abs(p.z) < 1) return true;
    }
  return false;
}

TEST(NavModifier, ACutLeavesTheFootprintOutAndThePathGoesRoundIt) {
  struct Case {
    const char* what;
    NavCut cut;
    bool round;
  };
  const Case cases[] = {
      {"the bed's box", NavCut::OfBox({0, 0.15f, 0}, {10, 0.6f, 2}), true},
      {"the same box turned a quarter",
       NavCut::OfBox({0, 0.15f, 0}, {2, 0.6f, 10}, Quaternion::Euler(0, 90, 0)), true},
      {"a box high over the bed", NavCut::OfBox({0, 5, 0}, {10, 0.6f, 2}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto mesh = NavMesh::Build(FloorWithBed(), kBounds, NavBuildSettings{}, &why);
    ASSERT_TRUE(mesh) << why;
    // Low enough to step onto: without a cut the way leads over it.
    const auto over = mesh->FindPath(kSouth, kNorth);
    ASSERT_TRUE(over && over->complete);
    EXPECT_TRUE(CrossesBed(*over));
    const std::uint64_t uncut = mesh->key();

    const NavCut cuts[] = {c.cut};
    ASSERT_TRUE(mesh->ApplyCuts(FloorWithBed(), kBounds, NavBuildSettings{}, cuts, &why)) << why;
    EXPECT_NE(mesh->key(), uncut);
    const auto path = mesh->FindPath(kSouth, kNorth);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->complete);
    EXPECT_EQ(CrossesBed(*path), !c.round);
    // Nothing on the bed is left: the nearest point to its middle is off it.
    const auto near = mesh->NearestPoint({0, 0.3f, 0}, {0.5f, 1, 0.5f});
    const bool onBed = near && std::abs(near->position.x) < 5 && std::abs(near->position.z) < 1;
    EXPECT_EQ(onBed, !c.round);
    if (c.round) {
      // Past the bed's end with the walkers' radius to spare.
      float widest = 0;
      for (const Vector3& p : path->corners) widest = std::max(widest, std::abs(p.x));
      EXPECT_GT(widest, 5.3f);
      EXPECT_GT(path->cost, over->cost + 5);
    }
  }
}

// The server's way: the saved mesh is the uncut one, and the cuts are made
// after it is loaded; the result is the same as cutting the built mesh.
TEST(NavModifier, CuttingALoadedMeshGivesTheSamePathsAsCuttingTheBuiltOne) {
  const NavInput in = FloorWithBed();
  auto built = NavMesh::Build(in, kBounds, NavBuildSettings{});
  ASSERT_TRUE(built);
  const auto bytes = built->Save();
  const NavCut cuts[] = {NavCut::OfBox({0, 0.15f, 0}, {10, 0.6f, 2})};
  ASSERT_TRUE(built->ApplyCuts(in, kBounds, NavBuildSettings{}, cuts));
  auto loaded = NavMesh::Load(bytes, NavMesh::KeyOf(in, kBounds, NavBuildSettings{}));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(loaded->ApplyCuts(in, kBounds, NavBuildSettings{}, cuts));
  EXPECT_EQ(loaded->key(), built->key());
  EXPECT_EQ(loaded->polyCount(), built->polyCount());
  const auto a = built->FindPath(kSouth, kNorth), b = loaded->FindPath(kSouth, kNorth);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->cost, b->cost);
  // A cut mesh saved again is not taken for the uncut one.
  EXPECT_FALSE(NavMesh::Load(loaded->Save(), NavMesh::KeyOf(in, kBounds, NavBuildSettings{})));

  // Cuts for other bounds or settings than the mesh's are refused whole.
  std::string why;
  NavBuildSettings other;
  other.cellSize = 0.25f;
  const int polys = loaded->polyCount();
  EXPECT_FALSE(
      loaded->ApplyCuts(in, Bounds({0, 2, 0}, {70, 8, 70}), NavBuildSettings{}, cuts, &why));
  EXPECT_EQ(why, "the mesh was not built within these bounds and settings");
  EXPECT_FALSE(loaded->ApplyCuts(in, kBounds, other, cuts));
  EXPECT_EQ(loaded->polyCount(), polys);
}

TEST(NavModifier, TheCutsAreThoseOfEnabledModifiersOnActiveObjectsThroughTheirTransforms) {
  Scene scene{"Game", 0};
  GameObject* bed = scene.CreateObject("Bed");
  bed->transform()->SetPosition({3, 1, 4});
  bed->transform()->SetLocalScale({2, 1, 4});
  bed->AddComponent<NavModifier>();
  GameObject* turned = scene.CreateObject("Turned");
  turned->transform()->SetPositionAndRotation({-10, 0, 0}, Quaternion::Euler(0, 90, 0));
  auto* along = turned->AddComponent<NavModifier>();
  along->size = {6, 1, 2};
  along->center = {0, 0.5f, 0};
  scene.CreateObject("Off")->AddComponent<NavModifier>()->SetEnabled(false);
  GameObject* away = scene.CreateObject("Away");
  away->AddComponent<NavModifier>();
  away->SetActive(false);

  const std::vector<NavCut> cuts = NavModifier::EnabledCuts(scene);
  ASSERT_EQ(cuts.size(), 2u);
  struct Expected {
    Vector3 lo, hi;
  } expected[] = {{{2, 0.5f, 2}, {4, 1.5f, 6}}, {{-11, 0, -3}, {-9, 1, 3}}};
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cuts[i].outline.size(), 4u);
    const Bounds e = cuts[i].Extent();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(e.min()[k], expected[i].lo[k], 1e-4f);
      EXPECT_NEAR(e.max()[k], expected[i].hi[k], 1e-4f);
    }
  }
  // A box flat on the ground still has a footprint; one with no width has none.
  EXPECT_EQ(NavCut::OfBox({}, {2, 0, 2}).outline.size(), 4u);
  EXPECT_TRUE(NavCut::OfBox({}, {2, 1, 0}).outline.empty());
}

}  // namespace
}  // namespace qw::engine
