#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "entities/core/EntityClasses.h"
#include "entities/items/ItemClasses.h"
#include "tests/world/FakeMapScene.h"
#include "tests/world/MapTestUtil.h"
#include "world/InterfaceService.h"
#include "world/MapWriter.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

// Registers the shipped templates by name, with the classes they name.
void AddShippedTemplates(FakeMapScene& fake) {
  for (const auto& e :
       fs::recursive_directory_iterator(fs::path(QW_SOURCE_DIR) / "content" / "Prefab")) {
    if (e.path().extension() != ".json") continue;
    engine::Json t = engine::ReadJsonFile(e.path());
    std::vector<std::string> chain;
    // An entity's shared class reaches ShEntity, whatever lies between.
    if (t.contains("sh")) chain = {t["sh"]["class"].get<std::string>(), "ShEntity"};
    // Vehicles keep their own map record.
    if (e.path().parent_path().filename() == "Transports")
      chain.insert(chain.begin() + 1, "ShTransport");
    for (const auto& c : t.value("components", engine::Json::array()))
      chain.push_back(c["class"].get<std::string>());
    if (t.contains("sh") &&
        t["sh"].value("properties", engine::Json::object()).contains("inventoryType"))
      chain.push_back(FakeMapScene::kInventory);
    fake.AddTemplate(t["name"].get<std::string>(), chain);
  }
}

TEST(DefaultMap, LoadsWithoutAWarningAndSavesUnchanged) {
  FakeMapScene fake;
  AddShippedTemplates(fake);
  // Loot names its items by the shipped templates of a scene manager.
  engine::Scene managers{"Managers", 1};
  RegisterEntityClasses();
  RegisterItemClasses();
  TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
  ResourceDB::Forget();
  managers.CreateObject("SceneManager")->AddComponent<SceneManager>();
  fs::path path = fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm";
  engine::LogCapture log;
  MapReader reader(fake);
  ReadResult r = Read(fake, reader, path);
  ASSERT_TRUE(r.completed) << r.error;
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  // The exterior and one interior.
  ASSERT_EQ(fake.PlacesRoot()->childCount(), 2);
  int vehicle = 0, player = 0, aircraft = 0, boat = 0, links = 0;
  for (int place = 0; place < 2; ++place) {
    for (auto* t : fake.PlacesRoot()->GetChild(place)->children()) {
      auto* w = t->gameObject()->GetComponent<Waypoint>();
      if (!w) continue;
      const std::string& name = t->gameObject()->name();
      (name == "WaypointVehicle"    ? vehicle
       : name == "WaypointAircraft" ? aircraft
       : name == "WaypointBoat"     ? boat
                                    : player)++;
      links += static_cast<int>(w->neighbors.size());
      // Every link of the road grid is two-way.
      for (auto& n : w->neighbors) {
        bool back = false;
        for (auto& m : n->neighbors) back |= m.Get() == w;
        EXPECT_TRUE(back);
      }
    }
  }
  EXPECT_EQ(vehicle, 25);
  EXPECT_EQ(player, 29);
  // The flown and the sailed ring, each linked both ways round.
  EXPECT_EQ(aircraft, 4);
  EXPECT_EQ(boat, 4);
  EXPECT_EQ(links, 2 * (2 * 4 * 5) * 2 + 8 + 2 * 4 * 2);

  auto text = engine::ReadFile(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(MapWriter(fake).SaveLevel(false), *text);
}

}  // namespace
}  // namespace qw::test
