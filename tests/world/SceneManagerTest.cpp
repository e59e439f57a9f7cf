/*
 * Checks the scene manager outside of places: registering the catalogue, the clock with its
 * traffic lights, sea and environment, loading progress, reloading and snapshots. Registration and
 * the opening of the snapshot database happen in Start, so templates and files must be in place
 * before it. Several hooks are static, namely the interface service, the scene loader and the
 * disconnect code, and the tests that set them restore them at the end. The clock functions that
 * take a time or weather value are checked without a scene.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

#include "engine/log/Log.h"
#include "engine/render/Resources.h"
#include "engine/time/Time.h"
#include "tests/world/WorldFakes.h"
#include "world/PerlinNoise.h"

namespace qw::test {
namespace {

using LC = SceneManager::LightColor;
using PD = SceneManager::PlaneDirection;

TEST(SceneManagerRegistry, RegistersTheCatalogueKeepingFirstsOfDuplicates) {
  WorldScene w;
  w.Template(
      "Food/Adrenaline",
      R"({"name": "Adrenaline", "sh": {"class": "ShConsumable", "properties": {"canRevive": true}}})");
  w.Template("Food/Apple", R"({"name": "Apple", "sh": {"class": "ShConsumable"}})");
  w.Template(
      "Food/Bandage",
      R"({"name": "Bandage", "sh": {"class": "ShConsumable", "properties": {"healedEffects": [3]}}})");
  w.Template("Items/Money",
             R"({"name": "Money", "sh": {"class": "ShEntity", "properties": {"value": 1}}})");
  w.Template("Items/Sofa", R"({"name": "Sofa", "sh": {"class": "ShFurniture"}})");
  w.Template("Other/Money",
             R"({"name": "Money", "sh": {"class": "ShEntity", "properties": {"value": 2}}})");
  w.Template("Props/Rock", R"({"name": "Rock"})");
  w.Template("Zeta/Later", R"({"name": "Later"})");
  engine::LogCapture log;
  SceneManager& sm = w.Start();

  const int32_t money = Util::GetPrefabIndex("Money");
  // Money is a duplicate both as an entity and as a prefab, and each collection reports it with
  // its own message.
  EXPECT_TRUE(log.Contains("[SM] Duplicate Entity in collection: Money " + std::to_string(money)));
  int prefabDuplicates = 0;
  for (const auto& l : log.Lines())
    prefabDuplicates += l.find("[SM] Duplicate Prefab in collection: Money") != std::string::npos;
  EXPECT_EQ(prefabDuplicates, 1);
  // The first keeps the index, and the paths after a duplicate stay registered.
  EXPECT_EQ(*sm.prefabCollection.Find(money), "Items\\Money");
  EXPECT_EQ(*sm.prefabCollection.Find(Util::GetPrefabIndex("Later")), "Zeta\\Later");
  // Eight templates minus the second Money make 7. Without Rock and Later, which have no entity
  // class, 5 entities remain.
  EXPECT_EQ(sm.prefabCollection.size(), 7u);
  ASSERT_NE(sm.GetEntity<FakeEntity>(money), nullptr);
  EXPECT_EQ(sm.GetEntity<FakeEntity>(money)->value, 1);

  EXPECT_EQ(sm.entityCollection.size(), 5u);
  EXPECT_EQ(sm.GetEntity("Rock"), nullptr);
  EXPECT_EQ(sm.GetEntity(12345), nullptr);
  // The type filter accepts base classes: Sofa is found as ShFurniture and as ShEntity, while
  // Money, a plain entity, is not found as furniture.
  EXPECT_NE(sm.GetEntity("Sofa", "Quenwick.Entities.ShFurniture"), nullptr);
  EXPECT_EQ(sm.GetEntity("Money", "Quenwick.Entities.ShFurniture"), nullptr);
  EXPECT_NE(sm.GetEntity("Sofa", "Quenwick.Entities.ShEntity"), nullptr);
  EXPECT_TRUE(sm.furnitureCollection.Contains(Util::GetPrefabIndex("Sofa")));
  EXPECT_TRUE(sm.consumablesCollection.Contains(Util::GetPrefabIndex("Apple")));
  // A consumable with healedEffects is listed as a healer. Adrenaline, which can revive, belongs
  // to neither collection.
  EXPECT_TRUE(sm.healerCollection.Contains(Util::GetPrefabIndex("Bandage")));
  for (const char* n : {"Adrenaline"}) {
    EXPECT_FALSE(sm.consumablesCollection.Contains(Util::GetPrefabIndex(n)));
    EXPECT_FALSE(sm.healerCollection.Contains(Util::GetPrefabIndex(n)));
  }
  EXPECT_EQ(sm.GetPrefab("Props\\Rock")->name(), "Rock");
  EXPECT_EQ(sm.GetPrefab("Props\\Nothing"), nullptr);
  auto custom = Template::ParseText(R"({"name": "Rock", "layer": 3})", "pack");
  // Stored under the index of the bare name, yet found through the full path, so a custom object
  // replaces the catalogue template of that name.
  sm.customObjects.Set(Util::GetPrefabIndex("Rock"), custom);
  EXPECT_EQ(sm.GetPrefab("Props\\Rock"), custom);
}

TEST(SceneManagerClock, TrafficLightsChangeAtTheirBoundaries) {
  struct Case {
    float time;
    LC x, z;
  };
  // The cycle lasts 20: 29 reads as 9 and 30 as 10, and negative times wrap upwards, so -1 reads
  // as 19 and -11 as 9. The edges differ by direction: X is still green at exactly 9, while Z is
  // already yellow at 19. At exactly 10, X is still yellow and Z already green.
  const Case cases[] = {
      {0, LC::Green, LC::Red},     {9, LC::Green, LC::Red},       {9.5f, LC::Yellow, LC::Red},
      {10, LC::Yellow, LC::Green}, {10.5f, LC::Red, LC::Green},   {18.5f, LC::Red, LC::Green},
      {19, LC::Red, LC::Yellow},   {19.75f, LC::Red, LC::Yellow}, {29, LC::Green, LC::Red},
      {30, LC::Yellow, LC::Green}, {-1, LC::Red, LC::Yellow},     {-11, LC::Green, LC::Red}};
  for (const auto& c : cases) {
    EXPECT_EQ(SceneManager::IntersectionColorAt(c.time, PD::X), c.x) << c.time;
    EXPECT_EQ(SceneManager::IntersectionColorAt(c.time, PD::Z), c.z) << c.time;
  }
  WorldScene w;
  SceneManager& sm = w.Start();
  sm.time = 10;
  // X is yellow at 10, so yellow blocks just as red does.
  EXPECT_TRUE(sm.IsIntersectionBlocked(PD::X));
  EXPECT_FALSE(sm.IsIntersectionBlocked(PD::Z));
}

TEST(SceneManagerClock, SeaHeightFollowsTheWeather) {
  struct Case {
    float weather, amplitude, base;
  };
  // The amplitude is 0.5 + 1.5 * weather with the weather held within 0 and 1: 0.5 gives 1.25, and
  // 3 gives 2 like 1 does. The base stays at -6 up to 0.79, is already -2.15 at 0.8 and reaches 5
  // at 1.
  const Case cases[] = {{0.5f, 1.25f, -6}, {0.8f, 1.7f, -2.15f}, {1, 2, 5},
                        {-0.3f, 0.5f, -6}, {0.79f, 1.685f, -6},  {3, 2, 5}};
  for (const auto& c : cases) {
    EXPECT_NEAR(SceneManager::WaveAmplitude(c.weather), c.amplitude, 1e-5) << c.weather;
    EXPECT_NEAR(SceneManager::SeaBase(c.weather), c.base, 1e-4) << c.weather;
  }
  // At time 0 the wave term is cos(x pi / 32): a crest at x 0, the mean at x 16.
  EXPECT_NEAR(SceneManager::WaterLevelAt({0, 7, 0}, 0, 0.5f), 1.25f * 2 - 6, 1e-5);
  EXPECT_NEAR(SceneManager::WaterLevelAt({16, 0, 0}, 0, 0.5f), 1.25f - 6, 1e-5);
  EXPECT_NEAR(SceneManager::WaterLevelAt({32, 0, 0}, 0, 1), 5, 1e-5);
}

TEST(SceneManagerClock, CustomEnvironmentHoldsUntilTheDefaultReturns) {
  // With engine time back at zero, the game time is simply the negated reference time, so -100
  // gives 100.
  engine::Time::Get().Reset();
  WorldScene w;
  SceneManager& sm = w.Start();
  // The start is picked within 259200 units before zero, which is 180 days of 1440.
  EXPECT_GE(sm.referenceTime, -259200);
  EXPECT_LE(sm.referenceTime, 0);
  sm.referenceTime = -100;
  sm.UpdateClock();
  EXPECT_FLOAT_EQ(sm.time, 100);
  EXPECT_FLOAT_EQ(sm.dayFraction, 100 / 1440.0f);
  EXPECT_FLOAT_EQ(sm.weatherFraction, PerlinNoise::Sample(0.15f, 0));

  sm.SetCustomEnvironment(0.25f, 0.9f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 200);
  // The clock runs on to 700 under a custom environment; only the day fraction, the weather and
  // the colours are held.
  sm.referenceTime = -700;
  sm.UpdateClock();
  EXPECT_FLOAT_EQ(sm.time, 700);
  EXPECT_FLOAT_EQ(sm.dayFraction, 0.25f);
  EXPECT_FLOAT_EQ(sm.weatherFraction, 0.9f);
  EXPECT_EQ(sm.skyColor, (engine::Vector4{1, 0, 0, 1}));
  EXPECT_EQ(sm.cloudColor, (engine::Vector4{0, 1, 0, 0.75f}));
  EXPECT_EQ(sm.waterColor, (engine::Vector4{0, 0, 1, 0.75f}));
  EXPECT_FLOAT_EQ(sm.cloudHeight, 200);

  sm.SetDefaultEnvironment();
  // 1540 is one full day of 1440 plus 100, so the day fraction wraps to 100 / 1440.
  sm.SyncClock(1540);  // a client takes the server's clock
  sm.UpdateClock();
  EXPECT_FLOAT_EQ(sm.time, 1540);
  EXPECT_FLOAT_EQ(sm.dayFraction, 100 / 1440.0f);
}

TEST(SceneManagerLoading, ProgressRunsOverEverySegmentOfAJoin) {
  WorldScene w;
  SceneManager& sm = w.Start();
  FakeInterface ui;
  SceneManager::SetInterfaceService(&ui);
  // Two packs not cached, the map cached: two pack segments and the build.
  sm.mapCacheExists = true;
  // An entry of 0 is a pack still to be fetched. Two of those plus the build make three segments;
  // a map not cached would add one more.
  sm.assetCacheExists = {0, 1, 0};
  sm.ResetLoadingWindow(100);
  EXPECT_EQ(sm.segmentTotal, 3);
  EXPECT_EQ(ui.created, 1);
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 0);
  sm.IncrementTransferProgress(50);
  // Half of the first of three segments: (0 + 50 / 100) / 3 = 1 / 6.
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 1 / 6.0f);
  sm.IncrementTransferProgress(50);
  sm.ResetLoadingWindow(10);
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 1 / 3.0f);
  sm.IncrementTransferProgress(10);
  sm.ResetLoadingWindow(4);
  // Later segments reuse the window opened by the first one.
  EXPECT_EQ(ui.created, 1);
  sm.IncrementTransferProgress(3);
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 2 / 3.0f + 0.75f / 3);
  EXPECT_EQ(ui.destroyed, 0);
  // Completing the last segment closes the window without another refresh, so the refreshed list
  // below has four entries for five increments. The loading state returns to its defaults as well,
  // ready for the next join.
  sm.IncrementTransferProgress(1);  // the last byte of the build
  EXPECT_EQ(ui.destroyed, 1);
  EXPECT_FALSE(sm.loadingWindowOpen());
  EXPECT_EQ(ui.refreshed, (std::vector<float>{1 / 6.0f, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f + 0.75f / 3}));
  EXPECT_TRUE(sm.mapCacheExists);
  EXPECT_TRUE(sm.assetCacheExists.empty());
  EXPECT_EQ(sm.segmentTotal + sm.segmentProgress + sm.loadTotal + sm.loadProgress, 0);
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 0);

  // A map not cached and no packs: the stream and the build. An empty
  // segment counts as done instead of dividing by zero.
  sm.mapCacheExists = false;
  sm.ResetLoadingWindow(0);
  EXPECT_EQ(sm.segmentTotal, 2);
  // The empty segment counts as one full segment of two.
  EXPECT_FLOAT_EQ(sm.LoadedFraction(), 0.5f);
  // ui is a local object, so the static pointer to it is cleared before the test ends.
  SceneManager::SetInterfaceService(nullptr);
}

TEST(SceneManagerReload, StoresTheCodeAndLoadsTheGameScene) {
  WorldScene w;
  SceneManager& sm = w.Start();
  int loaded = -1;
  SceneManager::SceneLoader() = [&](int index) { loaded = index; };
  sm.ReloadGame(4);
  EXPECT_EQ(SceneManager::disconnectIndex, 4u);
  EXPECT_EQ(loaded, 0);
  // The loader captures a local by reference and must not stay installed after the test. The code
  // is static too and goes back to 0.
  SceneManager::SceneLoader() = nullptr;
  SceneManager::disconnectIndex = 0;
}

const unsigned char kOnePixelPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Must run before Start, which opens the file. Using the schema of SnapshotStorage keeps the table
// in step with the code that reads it.
void WriteSnapshots(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, SnapshotStorage::kSchema, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO snapshots (name, png) VALUES (?1, ?2)", -1, &put, nullptr);
  auto add = [&](const char* name, const void* bytes, int size) {
    // SQLITE_STATIC tells SQLite not to copy the data, so it must outlive the step. The string
    // literals and the constant array do.
    sqlite3_bind_text(put, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_blob(put, 2, bytes, size, SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(put), SQLITE_DONE);
    sqlite3_reset(put);
  };
  add("Money", kOnePixelPng, sizeof kOnePixelPng);
  // The size leaves out the terminating zero. The row exists but cannot be decoded, unlike a name
  // that is absent.
  add("Broken", "not a picture", 13);
  // The statement goes first, since sqlite3_close refuses to close a connection that still has one
  // open.
  sqlite3_finalize(put);
  sqlite3_close(db);
}

// Registers a known texture as the null icon while in scope, so a fallback can be recognised by
// comparing pointers. Registry and pool are shared between tests, so both are cleared on
// destruction.
struct NullSprite {
  std::shared_ptr<engine::Texture> texture = std::make_shared<engine::Texture>("Null");
  NullSprite() {
    Paths::ClearPool();
    engine::Resources::Register<engine::Texture>(Paths::spriteNullIcon, texture);
  }
  ~NullSprite() {
    engine::Resources::Clear();
    Paths::ClearPool();
  }
};

TEST(SceneManagerSnapshots, PicturesComeFromPacksThenTheDatabaseElseTheNullSprite) {
  WorldScene w;
  NullSprite null;
  WriteSnapshots(w.dir.path / "snapshots.db");
  SceneManager& sm = w.Start();
  ASSERT_NE(sm.snapshotStorage, nullptr);
  auto object = [&](const char* name) { return w.scene.CreateObject(name); };
  auto money = sm.GetSnapshot(*object("Money"));
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->width(), 1);
  // One pixel with four channels of one byte.
  EXPECT_EQ(money->picture().rgba.size(), 4u);
  EXPECT_EQ(sm.GetSnapshot(*object("Broken")), null.texture);
  EXPECT_EQ(sm.GetSnapshot(*object("Unknown")), null.texture);
  auto packPicture = std::make_shared<const engine::Texture>("pack");
  // Set after Money was already served from the database, so the pack picture must win over an
  // earlier result too.
  sm.customSnapshots.Set(Util::GetPrefabIndex("Money"), packPicture);
  EXPECT_EQ(sm.GetSnapshot(*object("Money")), packPicture);

  // Opened read-only: the program never writes the shipped file.
  EXPECT_FALSE(sm.snapshotStorage->Find("Money")->empty());
  sqlite3* db = nullptr;
  sqlite3_open_v2((w.dir.path / "snapshots.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  EXPECT_NE(sqlite3_exec(db, "DELETE FROM snapshots", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(SceneManagerSnapshots, TheShippedNullSpriteDecodes) {
  // Reads the real file from the source tree, so a damaged or replaced sprite fails here.
  auto bytes =
      engine::ReadFile(fs::path(QW_SOURCE_DIR) / "content" / "Resources" / "Sprites" / "Null.png");
  ASSERT_TRUE(bytes);
  engine::Texture t;
  EXPECT_TRUE(
      t.LoadImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())));
  EXPECT_EQ(t.width(), 32);
}

TEST(SceneManagerSnapshots, MissingDatabaseOnlyLosesThumbnails) {
  WorldScene w;
  NullSprite null;
  engine::LogCapture log;
  SceneManager& sm = w.Start();
  // Start goes on without a storage object, so code that uses it has to allow for null.
  EXPECT_EQ(sm.snapshotStorage, nullptr);
  EXPECT_TRUE(
      log.Contains("[CLIENT] Snapshots not found: " + (w.dir.path / "snapshots.db").string()));
  EXPECT_EQ(sm.GetSnapshot(*w.scene.CreateObject("Money")), null.texture);
}

}  // namespace
}  // namespace qw::test
