// The navigation mesh on small floors built by hand: what it is made of,
// paths, nearest points, area costs, penalties and its saved form.
#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace qw::engine {
namespace {

// A 60 m square floor whose top is at y = 0.
NavInput Floor() {
  // AddBox takes a centre and full sizes: a height of 1 around y = -0.5 spans -1 to 0.
  NavInput in;
  in.AddBox({0, -0.5f, 0}, {60, 1, 60});
  return in;
}
// Centre and size again: y runs from -2 to 6, and x and z from -30 to 30, just the floor's extent.
const Bounds kBounds({0, 2, 0}, {60, 8, 60});

// Only records a failure, since gtest's ASSERT macros need a function returning void. The result
// can therefore be null, and callers must check it before use.
std::unique_ptr<NavMesh> MustBuild(const NavInput& in, const Bounds& b = kBounds) {
  std::string why;
  auto mesh = NavMesh::Build(in, b, NavBuildSettings{}, &why);
  EXPECT_TRUE(mesh) << why;
  return mesh;
}

// Adds up the straight pieces between corners. Starting at 1 gives 0 for a path with no corner or
// just one.
float Length(const NavPath& p) {
  float l = 0;
  for (std::size_t i = 1; i < p.corners.size(); ++i)
    l += Vector3::Distance(p.corners[i - 1], p.corners[i]);
  return l;
}

TEST(NavInput, TakesTheSolidStaticCollidersOfActiveObjectsOnly) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> add;
    bool taken;
  };
  const Case cases[] = {
      {"box", [](GameObject* o) { o->AddComponent<BoxCollider>(); }, true},
      {"sphere", [](GameObject* o) { o->AddComponent<SphereCollider>()->radius = 2; }, true},
      {"capsule", [](GameObject* o) { o->AddComponent<CapsuleCollider>()->direction = 0; }, true},
      {"mesh",
       [](GameObject* o) {
         // Four vertices make a unit square of two triangles. The third triangle uses index 9,
         // while valid ones are 0 to 3, so it must be dropped without losing the other two.
         auto data = std::make_shared<MeshData>();
         data->vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}};
         data->indices = {0, 1, 2, 2, 1, 3, 0, 1, 9};  // the last names no vertex
         o->AddComponent<MeshCollider>()->mesh = data;
       },
       true},
      {"trigger", [](GameObject* o) { o->AddComponent<BoxCollider>()->isTrigger = true; }, false},
      {"disabled", [](GameObject* o) { o->AddComponent<BoxCollider>()->SetEnabled(false); }, false},
      {"on a body",
       [](GameObject* o) {
         o->AddComponent<Rigidbody>();
         o->AddComponent<BoxCollider>();
       },
       false},
      {"inactive",
       [](GameObject* o) {
         o->AddComponent<BoxCollider>();
         o->SetActive(false);
       },
       false},
  };
  for (const Case& c : cases) {
    Scene scene("Nav", 0);
    GameObject* o = scene.CreateObject(c.what);
    // Off the origin and scaled, so geometry gathered without the object's transform would fall
    // outside the world box checked below.
    o->transform()->SetPosition({5, 1, -3});
    o->transform()->SetLocalScale({2, 2, 2});
    c.add(o);
    const NavInput in = NavInput::FromStaticColliders(scene);
    EXPECT_EQ(in.triangleCount() > 0, c.taken) << c.what;
    if (!c.taken) continue;
    // Every vertex lies in the collider's world box.
    const Collider* collider = o->GetComponent<Collider>();
    Bounds box = collider->bounds();
    // Adds 5 mm on each side, since the size is shared by both, to absorb rounding in the
    // transformed vertices.
    box.size = box.size + Vector3{0.01f, 0.01f, 0.01f};
    for (Vector3 v : in.vertices)
      for (int i = 0; i < 3; ++i) {
        EXPECT_GE(v[i], box.min()[i]) << c.what;
        EXPECT_LE(v[i], box.max()[i]) << c.what;
      }
    if (std::string(c.what) == "box") {
      // Six faces of two triangles each.
      EXPECT_EQ(in.triangleCount(), 12u);
    }
    if (std::string(c.what) == "mesh") {
      EXPECT_EQ(in.triangleCount(), 2u);
    }
  }
}

TEST(NavMesh, APathGoesAroundAWallAndStartsAndEndsOnTheMesh) {
  NavInput in = Floor();
  // The floor ends at z = -30 and 30, so the wall leaves a gap at both ends. From z = 0 the north
  // end is 15 m away and the south end 25 m, which makes north the shorter way.
  in.AddBox({0, 1.5f, -5}, {2, 3, 40});  // from z = -25 to z = 15
  auto mesh = MustBuild(in);
  ASSERT_TRUE(mesh);
  // More than one tile means the path below also depends on the links between tiles.
  EXPECT_GT(mesh->tileCount(), 1);

  const auto path = mesh->FindPath({-10, 0.5f, 0}, {10, 0.5f, 0});
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->complete);
  ASSERT_GE(path->corners.size(), 3u);
  EXPECT_NEAR(path->corners.front().x, -10, 0.01f);
  // Height gets a looser tolerance than x because the mesh is made from voxels and its surface may
  // sit a little off the real floor.
  EXPECT_NEAR(path->corners.front().y, 0, 0.3f);
  EXPECT_NEAR(path->corners.back().x, 10, 0.01f);
  // Around the open end of the wall, never through it.
  EXPECT_GT(std::max_element(path->corners.begin(), path->corners.end(),
                             [](Vector3 a, Vector3 b) { return a.z < b.z; })
                ->z,
            15);
  for (std::size_t i = 1; i < path->corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.05f) {
      // Corners alone could both be clear of the wall while the segment between them cuts through
      // it, so points along each segment are tested too.
      const Vector3 p = path->corners[i - 1] + (path->corners[i] - path->corners[i - 1]) * t;
      EXPECT_FALSE(std::abs(p.x) < 1 && p.z > -25 && p.z < 15) << p.x << " " << p.z;
    }
  // A lower bound: straight from x = -10 to the wall's end at x = 0, z = 15 and down again is 2 *
  // sqrt(325), about 36 m. The wall's thickness makes the real way longer.
  EXPECT_GT(Length(*path), 2 * std::sqrt(10.0f * 10 + 15 * 15));
  EXPECT_GE(path->cost, Length(*path) * 0.99);
}

TEST(NavMesh, TheNearestPointIsOnTheFloorWithinTheSearchBox) {
  auto mesh = MustBuild(Floor());
  ASSERT_TRUE(mesh);
  const auto p = mesh->NearestPoint({3, 1.5f, 4});
  ASSERT_TRUE(p);
  // Zero is Detour's null polygon reference.
  EXPECT_NE(p->poly, 0u);
  EXPECT_NEAR(p->position.x, 3, 0.01f);
  EXPECT_NEAR(p->position.y, 0, 0.3f);
  EXPECT_NEAR(p->position.z, 4, 0.01f);
  EXPECT_FALSE(mesh->NearestPoint({3, 10, 4}));            // 10 m above it
  EXPECT_FALSE(mesh->FindPath({0, 0, 0}, {500, 0, 500}));  // off the mesh
}

// A water channel across the floor, with a ground bridge over its north end.
NavInput Channel(bool bridge) {
  // Ground covers x from -30 to -2 and from 2 to 30, and water the 4 m between. With a bridge the
  // water stops at z = 20 and ground fills the strip from there to 30; without one the water cuts
  // the floor in two.
  NavInput in;
  in.AddBox({-16, -0.5f, 0}, {28, 1, 60});
  in.AddBox({16, -0.5f, 0}, {28, 1, 60});
  in.AddBox({0, -0.5f, bridge ? -5.0f : 0.0f}, {4, 1, bridge ? 50.0f : 60.0f},
            Quaternion::Identity(), NavArea::Water);
  if (bridge) in.AddBox({0, -0.5f, 25}, {4, 1, 10});
  return in;
}

TEST(NavMesh, AreaCostsAndMasksSteerPathsOverOrAroundWater) {
  struct Case {
    const char* what;
    bool bridge;
    NavQueryFilter filter;
    bool complete;
    bool viaBridge;
  };
  // A filter is a mask of allowed areas, where bit 1 is ground, bit 2 is water and -1 is all,
  // followed by a cost per area. At a cost of 100 the 4 m of water come to about 400, against a
  // detour of under 50 m over the bridge. A negative or NaN cost must keep paths off the water as
  // the mask does.
  const Case cases[] = {
      {"water costs like ground", true, {}, true, false},
      {"water costs a hundred times more", true, {-1, {1.0f, 100.0f}}, true, true},
      {"water left out of the mask", true, {1, {1.0f, 1.0f}}, true, true},
      {"water at a cost below zero", true, {-1, {1.0f, -1.0f}}, true, true},
      {"water at a cost that is no number", true, {-1, {1.0f, std::nanf("")}}, true, true},
      {"only water allowed", true, {2, {1.0f, 1.0f}}, false, false},
      {"no bridge, water left out", false, {1, {1.0f, 1.0f}}, false, false},
  };
  for (const Case& c : cases) {
    auto mesh = MustBuild(Channel(c.bridge));
    ASSERT_TRUE(mesh);
    const auto path = mesh->FindPath({-10, 0, 0}, {10, 0, 0}, c.filter);
    if (std::string(c.what) == "only water allowed") {
      // Neither end stands on water.
      EXPECT_FALSE(path) << c.what;
      continue;
    }
    ASSERT_TRUE(path) << c.what;
    EXPECT_EQ(path->complete, c.complete) << c.what;
    // With the far bank out of reach FindPath still returns a path, marked incomplete, and its
    // corners say nothing about the bridge.
    if (!c.complete) continue;
    float north = -100;
    for (Vector3 v : path->corners) north = std::max(north, v.z);
    // The bridge begins at z = 20 and the direct way stays near z = 0, so 19 tells them apart with
    // a metre to spare.
    EXPECT_EQ(north > 19, c.viaBridge) << c.what << " " << north;
  }
}

TEST(NavMesh, APenaltyRaisesThePathCostAndItsRemovalRestoresItExactly) {
  auto mesh = MustBuild(Floor());
  ASSERT_TRUE(mesh);
  const Vector3 a{-20, 0, -20}, b{20, 0, 20};
  const auto before = mesh->FindPath(a, b);
  ASSERT_TRUE(before && before->complete);

  // Twice on the same polygons, as two searches would.
  for (int twice = 0; twice < 2; ++twice)
    for (NavPolyRef p : before->polys) mesh->AddPenalty(p, 6000);
  // Penalties on one polygon add up: 2 * 6000.
  EXPECT_EQ(mesh->Penalty(before->polys.front()), 12000u);
  const auto raised = mesh->FindPath(a, b);
  ASSERT_TRUE(raised && raised->complete);
  EXPECT_GT(raised->cost, before->cost);

  // Each removal mirrors one addition. Once a polygon's sum is back at zero it must no longer
  // count as penalised.
  for (int twice = 0; twice < 2; ++twice)
    for (NavPolyRef p : before->polys) EXPECT_TRUE(mesh->RemovePenalty(p, 6000));
  EXPECT_EQ(mesh->penalisedPolyCount(), 0u);
  const auto after = mesh->FindPath(a, b);
  ASSERT_TRUE(after);
  // Exact equality is intended: a removed penalty may leave no residue in the cost, so the search
  // must give the same route again.
  EXPECT_EQ(after->cost, before->cost);
  EXPECT_EQ(after->polys, before->polys);
  EXPECT_EQ(after->corners.size(), before->corners.size());

  // More than was added is refused and leaves nothing behind.
  mesh->AddPenalty(before->polys.front(), 10);
  // Taking 11 from 10 must end at 0, not wrap round to a huge unsigned penalty.
  EXPECT_FALSE(mesh->RemovePenalty(before->polys.front(), 11));
  EXPECT_EQ(mesh->Penalty(before->polys.front()), 0u);
}

TEST(NavMesh, SavedBytesLoadBackOnlyWhenWholeAndOfTheSameInput) {
  NavInput in = Floor();
  in.AddBox({0, 1.5f, -5}, {2, 3, 40});
  auto mesh = MustBuild(in);
  ASSERT_TRUE(mesh);
  // The key is worked out from the inputs alone, without a build, so a saved mesh can be matched
  // against the current geometry before it is used.
  const std::uint64_t key = NavMesh::KeyOf(in, kBounds, NavBuildSettings{});
  EXPECT_EQ(mesh->key(), key);
  const std::vector<std::uint8_t> bytes = mesh->Save();

  std::string why;
  auto loaded = NavMesh::Load(bytes, key, &why);
  ASSERT_TRUE(loaded) << why;
  EXPECT_EQ(loaded->tileCount(), mesh->tileCount());
  EXPECT_EQ(loaded->polyCount(), mesh->polyCount());
  const auto p1 = mesh->FindPath({-10, 0, 0}, {10, 0, 0});
  const auto p2 = loaded->FindPath({-10, 0, 0}, {10, 0, 0});
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(p1->cost, p2->cost);

  // Other geometry, other settings, other bounds: another key.
  NavInput moved = Floor();
  // Each of the three keys differs from the original in one input: the wall moved by 1 m, a wider
  // agent, or bounds 2 m larger in x.
  moved.AddBox({0, 1.5f, -4}, {2, 3, 40});
  NavBuildSettings wider;
  wider.agentRadius = 0.6f;
  for (std::uint64_t other :
       {NavMesh::KeyOf(moved, kBounds, NavBuildSettings{}), NavMesh::KeyOf(in, kBounds, wider),
        NavMesh::KeyOf(in, Bounds({0, 2, 0}, {62, 8, 60}), NavBuildSettings{})}) {
    EXPECT_NE(other, key);
    EXPECT_FALSE(NavMesh::Load(bytes, other, &why));
    EXPECT_EQ(why, "it was built from other geometry or settings");
  }

  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* reason;
  };
  const std::size_t head = 40;
  // The reasons also pin down which check catches what. Twenty bytes cannot hold the 40 byte
  // header, a changed length disagrees with the payload size stored there, and a flipped bit keeps
  // the length so only the digest notices. Byte 8 is the lowest byte of the version, right after
  // the tag.
  const Damage damages[] = {
      {"empty", [](auto& b) { b.clear(); }, "it is not a navigation mesh file"},
      {"cut in the header", [](auto& b) { b.resize(20); }, "it is not a navigation mesh file"},
      {"header only", [&](auto& b) { b.resize(head); },
       "it is truncated or has bytes past its end"},
      {"cut in half", [](auto& b) { b.resize(b.size() / 2); },
       "it is truncated or has bytes past its end"},
      {"last byte missing", [](auto& b) { b.pop_back(); },
       "it is truncated or has bytes past its end"},
      {"a byte too many", [](auto& b) { b.push_back(0); },
       "it is truncated or has bytes past its end"},
      {"a tile byte flipped", [](auto& b) { b[b.size() / 2] ^= 0x40; }, "it is damaged"},
      {"other tag", [](auto& b) { b[0] = 'X'; }, "it is not a navigation mesh file"},
      {"other version", [](auto& b) { b[8] = 99; }, "it has format version 99, not 1"},
  };
  for (const Damage& d : damages) {
    // A fresh copy each time, so damages do not pile up.
    std::vector<std::uint8_t> broken = bytes;
    d.apply(broken);
    why.clear();
    EXPECT_FALSE(NavMesh::Load(broken, key, &why)) << d.what;
    EXPECT_EQ(why, d.reason) << d.what;
  }
}

// A file whose digest fits but whose first tile lies about itself, as a
// hand-made file could: refused before the mesh library reads the tile.
TEST(NavMesh, ATileThatDoesNotFitItsCountsIsRefusedEvenWithAFittingDigest) {
  auto mesh = MustBuild(Floor());
  ASSERT_TRUE(mesh);
  const std::vector<std::uint8_t> bytes = mesh->Save();
  const std::uint64_t key = mesh->key();
  // Header (40 bytes: tag, version, spare, key, digest, payload size), the
  // mesh parameters (28), the tile count (4), the first tile's size (4).
  constexpr std::size_t kDigestAt = 24, kPayloadAt = 40, kTileAt = 76;
  // Recomputes the digest over the payload only, xor first and then multiply for each byte. It
  // must run after the payload is changed, and its constants must match those Load uses, or each
  // case would stop at the digest check.
  auto redigest = [&](std::vector<std::uint8_t>& b) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = kPayloadAt; i < b.size(); ++i) h = (h ^ b[i]) * 1099511628211ull;
    std::memcpy(b.data() + kDigestAt, &h, sizeof h);
  };
  dtMeshHeader header;
  std::memcpy(&header, bytes.data() + kTileAt, sizeof header);
  // Detour stores the vertices right after the header, which is padded to a multiple of 4, at
  // three floats or 12 bytes each, and the polygons after them. Ten vertices would put the first
  // polygon 120 bytes past the padded header.
  const std::size_t polysAt =
      kTileAt + ((sizeof(dtMeshHeader) + 3) & ~std::size_t{3}) + 12 * header.vertCount;
  struct Lie {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    const char* reason;
  };
  const Lie lies[] = {
      {"one polygon more",
       [&](auto& b) {
         dtMeshHeader h = header;
         // Both counts go up together so that they still agree with each other, leaving the tile's
         // size as the thing that no longer fits.
         ++h.polyCount;
         ++h.offMeshBase;
         std::memcpy(b.data() + kTileAt, &h, sizeof h);
       },
       "a tile's size does not match its counts"},
      {"a polygon corner past the vertices",
       [&](auto& b) {
         // Overwrites the first corner of the first polygon with 65520. Counts and size stay true,
         // so only a check of the indices themselves can find it.
         const std::uint16_t far = 0xfff0;
         std::memcpy(b.data() + polysAt + offsetof(dtPoly, verts), &far, sizeof far);
       },
       "a polygon names a vertex the tile lacks"},
  };
  for (const Lie& lie : lies) {
    std::vector<std::uint8_t> b = bytes;
    lie.apply(b);
    redigest(b);
    std::string why;
    EXPECT_FALSE(NavMesh::Load(b, key, &why)) << lie.what;
    EXPECT_EQ(why, lie.reason) << lie.what;
  }
  // The same rewriting of the digest alone leaves a loadable file.
  std::vector<std::uint8_t> same = bytes;
  redigest(same);
  EXPECT_TRUE(NavMesh::Load(same, key));
}

TEST(NavMesh, EmptyBoundsBuildNothing) {
  std::string why;
  // The floor has geometry, so the refusal comes from the bounds alone.
  EXPECT_FALSE(NavMesh::Build(Floor(), Bounds({0, 0, 0}, {0, 0, 0}), NavBuildSettings{}, &why));
  EXPECT_EQ(why, "the bounds are empty");
}

// A room far below a floor, over several small tiles: each tile gets the
// room's polygons again at each depth, and a copy's paths cross the tiles
// as the room's do. Tiles without the room, or without a tile, stay as
// they are.
TEST(NavMesh, TileCopiesOfARoomAreWalkableAtTheirDepthsAcrossTiles) {
  NavInput in = Floor();
  in.AddBox({0, -50.5f, 0}, {12, 1, 12});
  NavBuildSettings small;
  small.tileCells = 16;  // 4.8 m tiles
  std::string why;
  // Reaches from y = -52 to 6, to take in both the room's floor at -50 and the large floor at 0.
  auto mesh = NavMesh::Build(in, Bounds({0, -23, 0}, {60, 58, 60}), small, &why);
  ASSERT_TRUE(mesh) << why;
  // Spans y from -50.5 to -47.5: the room's walkable surface is inside and the large floor is not,
  // so only the room's polygons are copied.
  const Bounds room({0, -49, 0}, {12, 3, 12});
  const NavMesh::TileRange tiles = mesh->TilesTouching(room);
  // At least two tiles along each axis, or the paths below would not test the links between tiles.
  EXPECT_GT(tiles.xmax, tiles.xmin);
  EXPECT_GT(tiles.zmax, tiles.zmin);
  const Vector3 a{-5, 0, -5}, b{5, 0, 5};
  auto at = [](Vector3 p, float y) { return Vector3{p.x, y, p.z}; };
  const auto inRoom = mesh->FindPath(at(a, -50), at(b, -50));
  ASSERT_TRUE(inRoom && inRoom->complete);
  const int polys = mesh->polyCount();

  // Three copies, each 100 m below the last. The whole range of tiles is handled before any path
  // is sought, because a copy can only be crossed where the neighbouring tiles have it too.
  int replaced = 0;
  for (int x = tiles.xmin; x <= tiles.xmax; ++x)
    for (int z = tiles.zmin; z <= tiles.zmax; ++z)
      replaced += mesh->AddTileCopies(x, z, room, 3, 100) == NavMesh::TileCopies::Copied;
  EXPECT_GT(replaced, 3);
  EXPECT_GT(mesh->polyCount(), polys);
  for (int c = 0; c < 3; ++c) {
    // The copies lie at -150, -250 and -350.
    const float y = -50 - 100.0f * static_cast<float>(c + 1);
    const auto copy = mesh->FindPath(at(a, y), at(b, y));
    ASSERT_TRUE(copy) << c;
    EXPECT_TRUE(copy->complete) << c;
    EXPECT_NEAR(copy->cost, inRoom->cost, 0.5) << c;
  }
  // A fourth copy would be here, so this shows that no more than three were made.
  EXPECT_FALSE(mesh->NearestPoint(at(a, -450)));
  EXPECT_FALSE(mesh->NearestPoint(at(a, -25)));  // between the floor and the room
  // Runs corner to corner over the tiles just replaced, so the large floor must have kept its
  // polygons and links there.
  const auto floor = mesh->FindPath({-25, 0, -25}, {25, 0, 25});
  ASSERT_TRUE(floor && floor->complete);

  struct Refusal {
    int x, z;
    Bounds keep;
    const char* why;
  } refusals[] = {
      {999, 999, room, "there is no tile there"},
      {0, 0, Bounds({0, 200, 0}, {1, 1, 1}), "no polygon of the tile lies inside"},
  };
  // A refused call must leave the mesh as it was, which the unchanged polygon count checks. The
  // second case names a tile that exists but a box far above all its polygons.
  const int now = mesh->polyCount();
  for (const Refusal& r : refusals) {
    const NavMesh::TileCopies done = mesh->AddTileCopies(r.x, r.z, r.keep, 3, 100);
    EXPECT_NE(done, NavMesh::TileCopies::Copied);
    EXPECT_STREQ(NavMesh::Describe(done), r.why);
    EXPECT_EQ(mesh->polyCount(), now);
  }
}

}  // namespace
}  // namespace qw::engine
