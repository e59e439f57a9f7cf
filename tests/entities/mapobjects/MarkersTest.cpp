/*
 * Applies map records to markers, speed zones and audio players and checks what the objects keep,
 * show and write back. Most tests add one component to a fake map scene, call ApplyParameters and
 * read the fields or a fresh Parameters(). The marker test instead builds its object from the JSON
 * template in the content folder, once per role, to prove that the name reaches the visible label.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/render/TextLabel.h"
#include "entities/mapobjects/AudioPlayer.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/Zones.h"
#include "tests/world/FakeMapScene.h"
#include "world/Parameters.h"
#include "world/Template.h"
#include "world/TemplateLibrary.h"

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
  // The cast to a reference throws if the record has the wrong type, so the type is tested along
  // with the name.
  EXPECT_EQ(dynamic_cast<SpawnLocationParameters&>(*spawn->Parameters()).locationName, "Harbour");
  EXPECT_EQ(dynamic_cast<MapMarkerParameters&>(*marker->Parameters()).locationName, "Town Hall");
}

TEST(Markers, TheShippedMarkerShowsTheNameOfItsRecord) {
  // The template names its components by class, so the classes are registered before it is parsed
  // and instantiated.
  RegisterMapObjectClasses();
  auto t = Template::ParseText(
      [] {
        std::ifstream in(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" /
                         "MapObjects" / "LocationMarker.json");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }(),
      "LocationMarker.json");
  // Each role gets its own scene, which ends with the loop body and takes its label out of the
  // shared list.
  for (TemplateRole role : {TemplateRole::Client, TemplateRole::Server}) {
    SCOPED_TRACE(role == TemplateRole::Client ? "client" : "server");
    test::FakeMapScene fake;
    engine::GameObject* o = TemplateLibrary::Instantiate(t, fake.scene(), role, nullptr, {}, {});
    ASSERT_NE(o, nullptr);
    auto* marker = o->GetComponent<MapMarker>();
    ASSERT_NE(marker, nullptr);
    MapMarkerParameters m;
    m.locationName = "Harbour";
    marker->ApplyParameters(m, fake);
    EXPECT_EQ(marker->locationName, "Harbour");
    auto* label = o->GetComponent<engine::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Harbour");
    EXPECT_NE(std::find(engine::TextLabel::All().begin(), engine::TextLabel::All().end(), label),
              engine::TextLabel::All().end());
  }
  EXPECT_TRUE(engine::TextLabel::All().empty());  // gone with their scenes
}

TEST(SpeedBoostZone, ABoostThatIsNoNumberGivesNone) {
  test::FakeMapScene fake;
  auto* zone = fake.scene().CreateObject("Strip")->AddComponent<SpeedBoostZone>();
  struct Case {
    float given, kept;
  } cases[] = {{12, 12},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 0},
               {-std::numeric_limits<float>::infinity(), 0}};
  // The zone is reused on purpose: the first case leaves 12 in it, so a 0 afterwards must come
  // from the record being applied and not from a default.
  for (const Case& c : cases) {
    SpeedBoostZoneParameters r;
    r.boost = c.given;
    zone->ApplyParameters(r, fake);
    EXPECT_EQ(zone->boost, c.kept) << c.given;
  }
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
  // The maximum distance is the full edge of the cube, not half of it: 20 reaches 10 to each side
  // of the centre, so x runs from -7 to 13.
  EXPECT_EQ(player->AudioBounds().size, (engine::Vector3{20, 20, 20}));
  auto back = player->Parameters();
  EXPECT_EQ(back->ToJson()["maxDistance"], 20);
  EXPECT_EQ(back->ToJson()["volume"], 0.5);
}

}  // namespace
}  // namespace qw
