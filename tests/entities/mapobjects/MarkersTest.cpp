#include <gtest/gtest.h>

#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/Markers.h"
#include "tests/world/FakeMapScene.h"
#include "world/Parameters.h"

namespace qw {
namespace {

TEST(Markers, NamesComeFromTheRecordAndGoBackIntoIt) {
  test::FakeMapScene fake;
  auto* spawn = fake.scene().CreateObject("Spawn")->AddComponent<SpawnLocation>();
  auto* marker = fake.scene().CreateObject("Marker")->AddComponent<MapMarker>();
  EXPECT_EQ(spawn->locationName, "Location");
  EXPECT_TRUE(marker->locationName.empty());
  EXPECT_FALSE(spawn->SendInitial());
  EXPECT_TRUE(marker->SendInitial());

  SpawnLocationParameters s;
  s.locationName = "Harbour";
  spawn->ApplyParameters(s, fake);
  MapMarkerParameters m;
  m.locationName = "Town Hall";
  marker->ApplyParameters(m, fake);
  EXPECT_EQ(dynamic_cast<SpawnLocationParameters&>(*spawn->Parameters()).locationName, "Harbour");
  EXPECT_EQ(dynamic_cast<MapMarkerParameters&>(*marker->Parameters()).locationName, "Town Hall");
}

TEST(AudioPlayer, RecordSetsTheSourceAndTheRangeIsACubeOfTheMaximumDistance) {
  test::FakeMapScene fake;
  engine::GameObject* o = fake.scene().CreateObject("Radio");
  o->transform()->SetPosition({3, 1, -2});
  o->AddComponent<engine::AudioSource>();
  auto* player = o->AddComponent<AudioPlayer>();
  AudioPlayerParameters r;
  r.maxDistance = 20;
  r.minDistance = 2;
  r.volume = 0.5f;
  player->ApplyParameters(r, fake);
  EXPECT_EQ(player->AudioBounds().center, (engine::Vector3{3, 1, -2}));
  EXPECT_EQ(player->AudioBounds().size, (engine::Vector3{20, 20, 20}));
  auto back = player->Parameters();
  EXPECT_EQ(back->ToJson()["maxDistance"], 20);
  EXPECT_EQ(back->ToJson()["volume"], 0.5);
}

}  // namespace
}  // namespace qw
