// The navigation mesh of the default map as the server builds it: from the
// map's static colliders, read with the shipped templates in the server's
// role, and then through the real program's start-up with its cache file.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/nav/NavModifier.h"
#include "engine/nav/PathFinder.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/triggers/Trigger.h"
#include "server/ManagerWorld.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WaitUntil.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kDefaultMap = fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm";

// The default map read into a game scene in the server's role.
struct DefaultMapServer {
  engine::Scene scene{"Game", 0};
  SceneManager* sm = nullptr;
  ShManager* shm = nullptr;
  std::unique_ptr<ManagerWorld> world;

  DefaultMapServer() {
    ShManager::isServer = true;
    RegisterEntityClasses();
    RegisterMapObjectClasses();
    RegisterTriggerClasses();
    TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
    ResourceDB::Forget();
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    shm = scene.CreateObject("Managers")->AddComponent<ShManager>();
    world = std::make_unique<ManagerWorld>(*shm, *sm);
    SceneMap& map = SceneMap::Of(*sm);
    bool done = false;
    map.ReadLevel(
        kDefaultMap, [&] { done = true; }, [](const std::string&) {});
    engine::FrameLoop loop{&scene};
    // The map reads for a slice of wall-clock time a frame: waited out.
    EXPECT_TRUE(test::WaitUntil([&] { return map.RoutineCount() == 0; }, test::kWait,
                                [&] { loop.Tick(); }, std::chrono::microseconds(0)));
    EXPECT_TRUE(done);
    EXPECT_TRUE(map.BuildStream());
    world->RegisterPlaces();
  }
  ~DefaultMapServer() {
    world.reset();
    scene.DestroyImmediate(shm->gameObject());
    scene.DestroyImmediate(sm->gameObject());
    ResourceDB::Forget();
    TemplateLibrary::SetFolder({});
    ShManager::isServer = false;
  }
  engine::Bounds GroundBox() const {
    const engine::Bounds b = world->MapBounds();
    return engine::Bounds({b.center.x, -6, b.center.z}, {b.size.x, 0, b.size.z});
  }
};

TEST(NavMeshStep, TheDefaultMapsMeshLeadsAroundABuildingAndLoadsBackFromItsBytes) {
  DefaultMapServer server;
  const engine::Bounds bounds = server.world->MapBounds();
  EXPECT_GE(bounds.size.x, 480);
  EXPECT_GE(bounds.size.z, 480);
  const auto bytes = server.world->BuildNavGraphs(bounds, server.GroundBox());
  ASSERT_TRUE(bytes);
  engine::NavMesh* mesh = server.world->PathFinder();
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->polyCount(), 0);

  // The building of the block between the crossings (0, 0) and (80, 80)
  // stands on x and z from 20 to 60; the two ends face each other across it.
  const engine::Vector3 south{40, 0, 10}, north{40, 0, 70};
  const auto path = mesh->FindPath(south, north);
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->complete);
  ASSERT_GE(path->corners.size(), 3u);
  EXPECT_NEAR(path->corners.back().z, 70, 0.1f);
  for (std::size_t i = 1; i < path->corners.size(); ++i)
    for (float t = 0; t <= 1; t += 0.02f) {
      const auto p = path->corners[i - 1] + (path->corners[i] - path->corners[i - 1]) * t;
      EXPECT_FALSE(p.x > 20.1f && p.x < 59.9f && p.z > 20.1f && p.z < 59.9f)
          << "through the building at " << p.x << ", " << p.z;
      EXPECT_LT(p.y, 1.0f);  // on the ground, never over the roof
    }

  // The same bytes, checked against the same map, give the same mesh.
  engine::LogCapture log;
  ASSERT_TRUE(server.world->LoadNavGraphs(*bytes, bounds, server.GroundBox()));
  const auto again = server.world->PathFinder()->FindPath(south, north);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cost, path->cost);
  EXPECT_EQ(again->polys.size(), path->polys.size());

  // A penalty on the way round makes it dearer; taking it off restores
  // the very same cost.
  engine::NavMesh* loaded = server.world->PathFinder();
  for (auto p : again->polys) loaded->AddPenalty(p, 6000);
  const auto avoided = loaded->FindPath(south, north);
  ASSERT_TRUE(avoided);
  EXPECT_GT(avoided->cost, again->cost);
  for (auto p : again->polys) EXPECT_TRUE(loaded->RemovePenalty(p, 6000));
  EXPECT_EQ(loaded->FindPath(south, north)->cost, again->cost);

  // Once a building has moved, the bytes no longer fit the map.
  for (const auto& child : server.sm->places[0]->object()->transform()->children())
    if (child->gameObject()->name() == "Building") {
      child->SetPosition(child->position() + engine::Vector3{1, 0, 0});
      break;
    }
  EXPECT_FALSE(server.world->LoadNavGraphs(*bytes, bounds, server.GroundBox()));
  EXPECT_TRUE(
      log.Contains("[SVR] Cached NavMesh not used: it was built from other geometry or settings"));
}

// The flower beds before the buildings are low enough to step onto; their
// modifiers, off while the client map data is written and on again once the
// mesh stands (built or loaded), send the way round them.
TEST(NavMeshStep, ThePlantersModifiersAreOnAgainAfterTheMeshAndCutTheirBedsOut) {
  DefaultMapServer server;
  std::vector<engine::NavModifier*> modifiers;
  for (const auto& child : server.sm->places[0]->object()->transform()->children())
    if (child->gameObject()->name() == "Planter")
      child->gameObject()->GetComponentsInChildren(modifiers);
  ASSERT_EQ(modifiers.size(), 16u);
  for (auto* m : modifiers) EXPECT_FALSE(m->enabled());
  EXPECT_EQ(SceneMap::Of(*server.sm).map().disabledNavModifiers.size(), 16u);

  // The bed before the building of the block from (0, 0) to (80, 80): x
  // from 24 to 32, z from 13.4 to 14.6, 0.3 m high.
  const engine::Vector3 front{28, 0, 10}, back{28, 0, 18};
  auto crossesBed = [](const engine::NavPath& path) {
    for (std::size_t i = 1; i < path.corners.size(); ++i)
      for (float t = 0; t <= 1; t += 0.02f) {
        const auto p = path.corners[i - 1] + (path.corners[i] - path.corners[i - 1]) * t;
        if (p.x > 24 && p.x < 32 && p.z > 13.4f && p.z < 14.6f) return true;
      }
    return false;
  };
  const engine::Bounds bounds = server.world->MapBounds();
  const auto bytes = server.world->BuildNavGraphs(bounds, server.GroundBox());
  ASSERT_TRUE(bytes);
  const auto over = server.world->PathFinder()->FindPath(front, back);
  ASSERT_TRUE(over && over->complete);
  EXPECT_TRUE(crossesBed(*over));

  engine::LogCapture log;
  server.world->EnableNavModifiers();
  EXPECT_FALSE(log.Contains("[SVR] NavMesh modifiers not applied"));
  for (auto* m : modifiers) EXPECT_TRUE(m->enabled());
  EXPECT_TRUE(SceneMap::Of(*server.sm).map().disabledNavModifiers.empty());
  const auto round = server.world->PathFinder()->FindPath(front, back);
  ASSERT_TRUE(round && round->complete);
  EXPECT_FALSE(crossesBed(*round));
  EXPECT_GT(round->cost, over->cost + 4);

  // The saved bytes are the mesh before the cuts; loaded, it is cut again.
  ASSERT_TRUE(server.world->LoadNavGraphs(*bytes, bounds, server.GroundBox()));
  EXPECT_TRUE(crossesBed(*server.world->PathFinder()->FindPath(front, back)));
  server.world->EnableNavModifiers();
  const auto again = server.world->PathFinder()->FindPath(front, back);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->cost, round->cost);
}

// The interior below the streets is in the mesh, and its eight stacked
// copies become walkable once the path finder runs its work items; the
// streets over the same tiles keep their paths.
TEST(NavMeshStep, ApartmentCopiesZeroToSevenGetTheInteriorsFloor) {
  DefaultMapServer server;
  const engine::Bounds bounds = server.world->MapBounds();
  ASSERT_TRUE(server.world->BuildNavGraphs(bounds, server.GroundBox()));
  engine::NavMesh* mesh = server.world->PathFinder();
  ASSERT_NE(mesh, nullptr);
  engine::PathFinder finder;
  finder.SetGraphs({mesh});
  const engine::Vector3 corner{-4, 0, -4}, across{4, 0, 4};
  auto at = [](engine::Vector3 p, float y) { return engine::Vector3{p.x, y, p.z}; };
  constexpr float kFloor = -50;  // the default map's interior, place 1
  ASSERT_TRUE(mesh->NearestPoint(at(corner, kFloor)));
  EXPECT_FALSE(mesh->NearestPoint(at(corner, kFloor - 100)));
  const engine::Vector3 south{40, 0, 10}, north{40, 0, 70};
  const auto before = mesh->FindPath(south, north);
  ASSERT_TRUE(before && before->complete);

  server.world->QueueApartmentNavCopies(finder, {1});
  EXPECT_GT(finder.pendingWorkItems(), 0u);
  EXPECT_FALSE(mesh->NearestPoint(at(corner, kFloor - 100)));  // not before the work items
  finder.Flush();
  for (int copy = 0; copy < 8; ++copy) {
    const float y = kFloor - 100.0f * static_cast<float>(copy + 1);
    const auto path = mesh->FindPath(at(corner, y), at(across, y));
    ASSERT_TRUE(path) << "copy " << copy;
    EXPECT_TRUE(path->complete) << "copy " << copy;
    for (const auto& c : path->corners) EXPECT_NEAR(c.y, y, 0.5f) << "copy " << copy;
  }
  EXPECT_FALSE(mesh->NearestPoint(at(corner, kFloor - 900)));  // copy 8 is not walkable
  // The copies are not joined to the interior itself.
  const auto down = mesh->FindPath(at(corner, kFloor), at(corner, kFloor - 100));
  ASSERT_TRUE(down);
  EXPECT_FALSE(down->complete);
  const auto after = mesh->FindPath(south, north);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->complete);
  EXPECT_NEAR(after->cost, before->cost, 0.5);
  // A place index the map lacks queues nothing.
  server.world->QueueApartmentNavCopies(finder, {-1, 999});
  EXPECT_EQ(finder.pendingWorkItems(), 0u);
}

// The real program's start-ups on one folder: the first builds and writes
// the cache file, the second uses it, a damaged or cut-short file and a
// changed map are built again.
TEST(NavMeshStep, TheCacheIsUsedOnTheSecondStartAndRebuiltWhenItDoesNotFit) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  auto run = [&] {
    // The last start's output must not answer for this one.
    fs::remove(server.Log());
    server.Start();
    EXPECT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients", test::kLongWait))
        << server.Output();
    server.Stop();
    EXPECT_EQ(server.WaitForExit(test::kLongWait), 0);
    return server.Output();
  };
  auto caches = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(server.dir.path / "user"))
      if (e.path().filename().string().ends_with("_NAV8")) found.push_back(e.path());
    return found;
  };
  constexpr const char* kBuilding = "[SVR] Building NavMesh - Map Size: (";
  constexpr const char* kCached = "[SVR] Cached NavMesh found - Loading..";

  std::string out = run();
  EXPECT_EQ(out.find(kCached), std::string::npos);
  EXPECT_NE(out.find(kBuilding), std::string::npos) << out;
  EXPECT_EQ(out.find("Not built yet: the path finder"), std::string::npos);
  auto files = caches();
  ASSERT_EQ(files.size(), 1u);
  const auto first = engine::ReadFile(files[0]);
  ASSERT_TRUE(first);

  out = run();
  EXPECT_NE(out.find(kCached), std::string::npos) << out;
  EXPECT_EQ(out.find(kBuilding), std::string::npos) << out;

  struct Damage {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string flipped = *first;
  flipped[flipped.size() / 2] ^= 0x10;
  const Damage damages[] = {
      {"cut short", first->substr(0, first->size() / 3),
       "it is truncated or has bytes past its end"},
      {"a byte changed", flipped, "it is damaged"},
      {"empty", "", "it is not a navigation mesh file"},
  };
  for (const Damage& d : damages) {
    ASSERT_TRUE(engine::WriteFileAtomic(files[0], d.bytes));
    out = run();
    EXPECT_NE(out.find(kCached), std::string::npos) << d.what;
    EXPECT_NE(out.find(std::string("[SVR] Cached NavMesh not used: ") + d.reason),
              std::string::npos)
        << d.what << "\n"
        << out;
    EXPECT_NE(out.find(kBuilding), std::string::npos) << d.what;
    // Written again whole.
    EXPECT_TRUE(engine::ReadFile(files[0]) == first) << d.what;
  }

  // Another map (one more building) has another hash and its own file.
  {
    std::ofstream map(server.dir.path / "Maps" / "Default.qwm", std::ios::app);
    map << R"({"index":)" << Util::GetPrefabIndex("Building")
        << R"(,"placeIndex":0,"position":{"x":200,"y":6,"z":-40},"rotation":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":20,"y":12,"z":20}})"
        << "\n";
  }
  out = run();
  EXPECT_EQ(out.find(kCached), std::string::npos) << out;
  EXPECT_NE(out.find(kBuilding), std::string::npos) << out;
  EXPECT_EQ(caches().size(), 2u);
}

}  // namespace
}  // namespace qw
