#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "tests/world/FakeMapScene.h"
#include "tests/world/MapTestUtil.h"
#include "world/MapWriter.h"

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
    fake.AddTemplate(t["name"].get<std::string>(), chain);
  }
}

TEST(DefaultMap, LoadsWithoutAWarningAndSavesUnchanged) {
  FakeMapScene fake;
  AddShippedTemplates(fake);
  fs::path path = fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm";
  engine::LogCapture log;
  MapReader reader(fake);
  ReadResult r = Read(fake, reader, path);
  ASSERT_TRUE(r.completed) << r.error;
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  // The exterior and one interior.
  ASSERT_EQ(fake.PlacesRoot()->childCount(), 2);
  std::map<std::string, int> byName;
  int links = 0;
  for (int place = 0; place < 2; ++place) {
    for (auto* t : fake.PlacesRoot()->GetChild(place)->children()) {
      auto* w = t->gameObject()->GetComponent<Waypoint>();
      if (!w) continue;
      byName[t->gameObject()->name()]++;
      links += static_cast<int>(w->neighbors.size());
      // Every link of the road grid is two-way.
      for (auto& n : w->neighbors) {
        bool back = false;
        for (auto& m : n->neighbors) back |= m.Get() == w;
        EXPECT_TRUE(back);
      }
    }
  }
  EXPECT_EQ(byName["WaypointVehicle"], 25);
  EXPECT_EQ(byName["WaypointPlayer"], 29);
  // One four-point loop each for aircraft and boats.
  EXPECT_EQ(byName["WaypointAircraft"], 4);
  EXPECT_EQ(byName["WaypointBoat"], 4);
  EXPECT_EQ(links, 2 * (2 * 4 * 5) * 2 + 8 + 2 * 8);

  auto text = engine::ReadFile(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(MapWriter(fake).SaveLevel(false), *text);
}

}  // namespace
}  // namespace qw::test
