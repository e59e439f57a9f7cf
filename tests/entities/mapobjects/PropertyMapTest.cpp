// The default map's doors, apartment, territory and vault, read by a real
// server scene from the shipped content.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityClasses.h"
#include "entities/hazards/Hazards.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Territory.h"
#include "entities/mapobjects/Vault.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Util.h"
#include "tests/support/WaitUntil.h"
#include "world/InterfaceService.h"
#include "world/MapWriter.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

TEST(PropertyMap, TheDefaultMapLinksItsDoorsAndSavesUnchanged) {
  const fs::path path = fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm";
  engine::Scene scene{"Game", 0};
  ShManager::isServer = true;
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
  auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
  SceneMap& map = SceneMap::Of(*sm);
  bool done = false;
  std::string error;
  engine::LogCapture log;
  map.ReadLevel(
      path, [&] { done = true; }, [&](const std::string& e) { error = e; });
  engine::FrameLoop loop{&scene};
  // The map reads for a slice of wall-clock time a frame: waited out.
  EXPECT_TRUE(test::WaitUntil([&] { return map.RoutineCount() == 0; }, test::kWait,
                              [&] { loop.Tick(); }, std::chrono::microseconds(0)));
  ASSERT_TRUE(done) << error;
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  ShApartment* apartment = nullptr;
  ShTerritory* territory = nullptr;
  ShVault* vault = nullptr;
  for (auto* t : sm->root()->GetChild(0)->children()) {
    if (auto* a = t->gameObject()->GetComponent<ShApartment>()) apartment = a;
    if (auto* a = t->gameObject()->GetComponent<ShTerritory>()) territory = a;
    if (auto* a = t->gameObject()->GetComponent<ShVault>()) vault = a;
  }
  ASSERT_NE(apartment, nullptr);
  ShDoor* inside = apartment->Other();
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->transform()->parent(), sm->root()->GetChild(1));
  EXPECT_EQ(inside->Other(), apartment);
  EXPECT_EQ(apartment->limit, 100);
  EXPECT_EQ(apartment->value, 5000);
  EXPECT_NE(apartment->SpawnPoint(), apartment->MainT());
  // The interior lies below the street, clear of the copies under it.
  EXPECT_EQ(inside->GetPosition().y, -50);
  ASSERT_NE(territory, nullptr);
  EXPECT_EQ(static_cast<SvTerritory*>(territory->svEntity)->attackTime, 300);
  ASSERT_NE(vault, nullptr);
  EXPECT_EQ(vault->vaultTransform->gameObject()->name(), "Hinge");
  EXPECT_EQ(static_cast<SvVault*>(vault->svEntity)->bombTimer, 30);

  // The property and loot lines come back as they were read (loose bodies have
  // settled meanwhile, so the rest is not compared here).
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      for (const char* name :
           {"ApartmentDoor", "Door", "Territory", "Vault", "GunShop", "GeneralStore", "Locker"})
        if (line.starts_with("{\"index\":" + std::to_string(Util::GetPrefabIndex(name)) + ","))
          out.push_back(line);
    return out;
  };
  auto text = engine::ReadFile(path);
  ASSERT_TRUE(text);
  const auto shipped = lines(*text);
  // The shops' and the locker's loot lines too: a record's loot survives the read.
  EXPECT_EQ(shipped.size(), 7u);
  EXPECT_EQ(lines(MapWriter(map).SaveLevel(false)), shipped);

  scene.DestroyImmediate(sm->gameObject());
  ResourceDB::Forget();
  TemplateLibrary::SetFolder({});
  ShManager::isServer = false;
}

}  // namespace
}  // namespace qw
