// Sounds of the world on a headless client with a recording sound back
// end and a simulated clock: a body's collision sound from real contacts,
// and a placed audio player from the client map stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "entities/core/ShPhysical.h"
#include "tests/client/RecordingAudio.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "world/Parameters.h"
#include "world/SceneMap.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr double kFrame = 1.0 / 50;

struct WorldSound : test::HandlerTest {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  test::RecordingAudio audio;
  engine::AudioOutput* savedAudio = nullptr;

  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    HandlerTest::SetUp();
    ShManager::isClient = ShManager::gameStarted = true;  // as once joined
    savedAudio = ClManager::platform().audio;
    ClManager::platform().audio = &audio;
  }
  void TearDown() override {
    ClManager::platform().audio = savedAudio;
    HandlerTest::TearDown();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      clock->Advance(kFrame);
      f.app->Frame();
    }
  }
  // A frame of no time: new components start.
  void Settle() { f.app->Frame(); }
};

struct HitCase {
  const char* name;
  float speed;  // m/s straight down onto the ground
  bool clips;
  int groundLayer;
  std::optional<float> volume;  // none: silent
};

// A crate-like body without gravity, its bottom just inside the ground,
// moving down: the first step's contact closes at exactly that speed.
TEST_F(WorldSound, AHardHitPlaysOneCollisionClipAtAVolumeFallingWithTheImpact) {
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Drum", "layer": 10, "sh": {"class": "ShPhysical"},
          "cl": {"class": "ClPhysical",
                 "properties": {"collisionSource": "Hit", "collisionClips": ["Clang"]}},
          "rigidbody": {"mass": 10, "useGravity": false},
          "colliders": [{"shape": "box"}],
          "children": [{"name": "Hit", "position": [0, -0.5, 0],
                        "sound": {"clip": "Clang", "volume": 1, "minDistance": 2,
                                  "maxDistance": 70}}]})",
      "test"));
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Mute Drum", "layer": 10, "sh": {"class": "ShPhysical"},
          "cl": {"class": "ClPhysical", "properties": {"collisionSource": "Hit"}},
          "rigidbody": {"mass": 10, "useGravity": false},
          "colliders": [{"shape": "box"}],
          "children": [{"name": "Hit", "sound": {"clip": "Clang"}}]})",
      "test"));
  const HitCase cases[] = {{"20 m/s", 20, true, LayerIndex::world, std::nullopt},
                           {"30 m/s", 30, true, LayerIndex::world, 1.0f},
                           {"72 m/s", 72, true, LayerIndex::world, 0.5f},
                           {"1000 m/s", 1000, true, LayerIndex::world, 0.1f},
                           {"no clip list", 72, false, LayerIndex::world, std::nullopt},
                           {"onto a bullet", 72, true, LayerIndex::bullet, std::nullopt}};
  int32_t id = 700;
  for (const HitCase& c : cases) {
    engine::GameObject* ground = f.app->scene().CreateObject("Ground");
    ground->SetLayer(c.groundLayer);
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
    engine::GameObject* o = sm->Instantiate(sm->GetEntity(c.clips ? "Drum" : "Mute Drum"), nullptr,
                                            {0, 0.499f, 0}, Quaternion::Identity());
    auto* body = o ? o->GetComponent<ShPhysical>() : nullptr;
    ASSERT_TRUE(body) << c.name;
    body->PreInitialize(++id, ShManager::Current(), m);
    body->Initialize();
    o->SetActive(true);
    Settle();
    audio.played.clear();
    body->positionRB->SetVelocity({0, -c.speed, 0});
    Run(2 * kFrame);
    EXPECT_GT(body->Velocity().y, 0.5f - c.speed) << c.name << ": the ground took the hit";
    // Only the drum's clip counts: the fixture's scene may sound others.
    std::vector<int> clangs;
    for (size_t i = 0; i < audio.played.size(); ++i)
      if (audio.played[i].clip == "Clang") clangs.push_back(static_cast<int>(i) + 1);
    ASSERT_EQ(clangs.size(), c.volume ? 1u : 0u) << c.name << ": " << audio.Clips();
    if (c.volume) {
      const test::RecordingAudio::Played& hit = audio.played[static_cast<size_t>(clangs[0] - 1)];
      EXPECT_NEAR(hit.volume, *c.volume, 1e-3f) << c.name;
      EXPECT_FALSE(hit.loop) << c.name;
      EXPECT_EQ(audio.distances[clangs[0]], (std::pair<float, float>{2, 70})) << c.name;
    }
    body->Destroy();
    f.app->scene().Destroy(ground);
    Settle();
  }
}

// The record's distances and volume, the template's clip and loop: the
// source sounds once the map is built, and stops when its place is hidden.
TEST_F(WorldSound, APlacedAudioPlayerLoopsItsTemplatesClipWithTheRecordsRangeAndVolume) {
  // A map object's template, as an asset pack registers one.
  auto t = Template::ParseText(R"({"name": "Radio", "components": [{"class": "AudioPlayer"}],
          "sound": {"clip": "Radio Song", "loop": true, "playOnAwake": true}})",
                               "test");
  const int32_t radio = Util::GetPrefabIndex("Radio");
  sm->customObjects.Set(radio, t);
  sm->prefabCollection.Set(radio, SceneManager::CustomAssetPath(*t));
  AudioPlayerParameters record;
  record.index = radio;
  record.placeIndex = 0;
  record.position = {5, 1, -3};
  record.maxDistance = 40;
  record.minDistance = 3;
  record.volume = 0.4f;
  MyWriter w(buffer);
  record.WriteBytes(w);
  SceneMap& map = SceneMap::Of(*sm);
  map.map().mapData.assign(w.Written().begin(), w.Written().end());
  bool built = false;
  map.BuildMap([&] { built = true; });
  for (int i = 0; i < 10 && !built; ++i) Run(kFrame);
  ASSERT_TRUE(built);
  Run(kFrame);

  // Only the radio's clip counts: the fixture's scene may sound others.
  ASSERT_EQ(audio.Of("Radio Song"), (std::vector<Vector3>{{5, 1, -3}})) << audio.Clips();
  int voice = 0;
  while (audio.played[static_cast<size_t>(voice)].clip != "Radio Song") ++voice;
  const test::RecordingAudio::Played& played = audio.played[static_cast<size_t>(voice++)];
  EXPECT_TRUE(played.loop);
  EXPECT_FLOAT_EQ(played.volume, 0.4f);
  EXPECT_EQ(audio.distances[voice], (std::pair<float, float>{3, 40}));
  Run(1);
  EXPECT_EQ(audio.Of("Radio Song").size(), 1u) << "one voice for as long as it is shown";

  engine::Transform* exterior = map.PlacesRoot()->GetChild(0);
  exterior->gameObject()->SetActive(false);
  EXPECT_EQ(std::count(audio.stopped.begin(), audio.stopped.end(), voice), 1);
  exterior->gameObject()->SetActive(true);
  EXPECT_EQ(audio.Of("Radio Song").size(), 2u) << "shown again, it sounds again";
}

}  // namespace
}  // namespace qw
