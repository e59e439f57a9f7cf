// The server's view of the shared and scene managers.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "server/ManagerWorld.h"
#include "tests/world/WorldFakes.h"
#include "world/ShManager.h"

namespace qw {
namespace {

TEST(ManagerWorld, SkinsDayLengthMapFilesAndPlacesComeFromTheManagers) {
  test::WorldScene w;
  w.Template("People/Bot", R"({"name": "Bot", "sh": {"class": "ShPlayer"}})");
  w.Template("Props/Chair", R"({"name": "Chair"})");
  SceneManager& sm = w.Start();
  auto* shm = w.scene.CreateObject("Managers")->AddComponent<ShManager>();
  ManagerWorld world(*shm, sm);

  engine::LogCapture log;
  world.SetSkins({"Bot", "Chair", "Ghost"});
  ASSERT_EQ(shm->skinPrefabs.size(), 1u);
  EXPECT_EQ(shm->skinPrefabs[0]->name(), "Bot");
  EXPECT_TRUE(log.Contains("[MGR] Skin Chair not found"));
  EXPECT_TRUE(log.Contains("[MGR] Skin Ghost not found"));

  world.SetDayLength(600);
  EXPECT_EQ(sm.dayLength, 600);
  EXPECT_EQ(world.Version(), shm->Version());
  world.SetGameStarted(true);
  EXPECT_TRUE(ShManager::gameStarted);

  std::filesystem::create_directories(w.dir.path / "Maps");
  w.dir.Write("Maps/B.qwm", "");
  w.dir.Write("Maps/A.qwm", "");
  auto files = world.MapFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].filename(), "A.qwm");

  sm.SetMinInteriors(1);
  world.RegisterPlaces();
  EXPECT_EQ(sm.places.size(), 2u);
  w.scene.DestroyImmediate(shm->gameObject());
}

}  // namespace
}  // namespace qw
