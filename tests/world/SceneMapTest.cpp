#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityClasses.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/Destructible.h"
#include "entities/mapobjects/Heightmap.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/SplineNode.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Paths.h"
#include "tests/support/WaitUntil.h"
#include "tools/DefaultMap.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// A game scene whose scene manager's catalogue is the shipped content.
struct ShippedWorld {
  engine::Scene scene{"Game", 0};
  SceneManager* sm = nullptr;
  explicit ShippedWorld(bool server) {
    ShManager::isServer = server;
    ShManager::isClient = !server;
    RegisterEntityClasses();
    RegisterMapObjectClasses();
    RegisterTriggerClasses();
    RegisterTransportClasses();
    // The map's damage area.
    RegisterHazardClasses();
    // The map's shops and locker name items in their loot.
    RegisterItemClasses();
    TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
    ResourceDB::Forget();
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
  }
  ~ShippedWorld() {
    scene.DestroyImmediate(sm->gameObject());
    ResourceDB::Forget();
    TemplateLibrary::SetFolder({});
    ShManager::isServer = ShManager::isClient = false;
  }
  // Ticks the frame loop until the map routine on the scene map ends. The
  // routine reads for a slice of wall-clock time each frame, so how many
  // frames it takes depends on the machine: the wait is for its end.
  ::testing::AssertionResult RunUntilIdle(SceneMap& map) {
    engine::FrameLoop loop{&scene};
    return test::WaitUntil([&] { return map.RoutineCount() == 0; }, test::kWait,
                           [&] { loop.Tick(); }, std::chrono::microseconds(0));
  }
  std::vector<std::string> Names(int place) {
    std::vector<std::string> out;
    for (auto* t : sm->root()->GetChild(place)->children()) out.push_back(t->gameObject()->name());
    return out;
  }
};

TEST(SceneMap, DefaultMapServesAndRebuildsOnAClient) {
  fs::path path = fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm";
  std::vector<uint8_t> stream;
  std::string hash;
  std::vector<std::string> streamed;
  {
    ShippedWorld server(true);
    SceneMap& map = SceneMap::Of(*server.sm);
    bool done = false;
    std::string error;
    engine::LogCapture log;
    map.ReadLevel(
        path, [&] { done = true; }, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(server.RunUntilIdle(map));
    ASSERT_TRUE(done) << error;
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    ASSERT_TRUE(map.BuildStream());
    server.sm->BuildPlaces();
    ASSERT_EQ(server.sm->places.size(), 2u);
    ASSERT_EQ(server.sm->places[0]->waypoints(WaypointType::Vehicle).size(), 25u);
    EXPECT_EQ(server.sm->places[0]->waypoints(WaypointType::Player).size(), 25u);
    EXPECT_EQ(server.sm->places[1]->waypoints(WaypointType::Player).size(), 4u);
    auto* w = dynamic_cast<Waypoint*>(server.sm->places[0]->waypoints(WaypointType::Vehicle)[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->neighbors.size(), 2u);  // a corner crossing
    // Waypoints stay on the server: the stream holds the props only.
    stream = map.map().mapData;
    hash = map.map().mapHash;
    // Props of 48 bytes (the jail yard's four walls and the buildings'
    // sixteen flower beds among them); the
    // terrain patch with its picture, three road nodes with their links,
    // three barriers of the base record.
    size_t png = 0;
    for (const auto& r : tools::DefaultMapRecords())
      if (auto* h = dynamic_cast<HeightmapParameters*>(r.get())) png = h->pngBytes.bytes->size();
    // The rearm and repair zones are props too, the boost strip adds its boost;
    // five named markers (the base record and the name, 25 letters in all)
    // and a sound source with its distances and volume.
    EXPECT_EQ(stream.size(), 48u * (1 + 25 + 40 + 16 + 16 + 5 + 4 + 2) + (48 + 4 + png) + 3 * 64 +
                                 3 * 36 + 52 + (5 * 37 + 25) + (36 + 12));
    // Each of the new map objects stands there as its class.
    std::vector<SplineNode*> nodes;
    int barriers = 0, triggers = 0;
    for (auto* t : server.sm->root()->GetChild(0)->children()) {
      engine::GameObject* o = t->gameObject();
      if (auto* h = o->GetComponent<Heightmap>()) {
        EXPECT_EQ(h->meshes.size(), 1u);
      }
      if (auto* n = o->GetComponent<SplineNode>()) nodes.push_back(n);
      barriers += o->GetComponent<Destructible>() != nullptr;
      if (auto* trigger = o->GetComponent<ShTrigger>()) {
        ++triggers;
        EXPECT_EQ(trigger->enterEvent, "EnterHill");
      }
    }
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0]->result->vertices.size(), 8u);
    EXPECT_NE(nodes[1]->meshCollider->mesh, nullptr);
    EXPECT_EQ(nodes[2]->meshCollider->mesh, nullptr);
    EXPECT_EQ(barriers, 3);
    EXPECT_EQ(triggers, 1);
    for (auto* t : server.sm->root()->GetChild(0)->children()) {
      if (t->gameObject()->GetComponent<Waypoint>()) break;
      streamed.push_back(t->gameObject()->name());
    }
  }
  ShippedWorld client(false);
  SceneMap& map = SceneMap::Of(*client.sm);
  map.map().mapData = stream;
  bool done = false;
  std::string error;
  map.BuildMap([&] { done = true; }, [&](const std::string& e) { error = e; });
  ASSERT_TRUE(client.RunUntilIdle(map));
  ASSERT_TRUE(done) << error;
  EXPECT_EQ(client.Names(0), streamed);
  EXPECT_EQ(client.Names(1).size(), 5u);
  // The bounds hold the exterior's renderers: the 480 m ground, 1 m thick,
  // and the 12 m buildings on it.
  EXPECT_EQ(map.map().bounds.size, (engine::Vector3{480, 13, 480}));
  ASSERT_TRUE(map.BuildStream());
  EXPECT_EQ(map.map().mapHash, hash);
}

}  // namespace
}  // namespace qw
