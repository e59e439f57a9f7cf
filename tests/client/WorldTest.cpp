// The environment display's rules as numbers, and the display itself
// following the scene manager's clock and weather without a window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "client/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// Checks the display in two ways: first its rule functions, fed from tables that probe the edges
// of each range, then a World in a small scene. There Show writes the two fractions into the scene
// manager and runs one late update, after which the World's objects, the scene manager's cur
// values and the shared render settings hold the results. The camera has to be tagged and the
// pending starts run before the first Show; WorldScene's constructor sees to both.
TEST(World, DayRunsFromAQuarterToThreeQuarters) {
  struct Case {
    float day;
    bool isDay;
  };
  for (Case c : {Case{0, false},
                 {0.2499f, false},
                 {0.25f, true},
                 {0.5f, true},
                 {0.7499f, true},
                 {0.75f, false},
                 {0.99f, false}})
    EXPECT_EQ(World::IsDay(c.day), c.isDay) << c.day;
}

TEST(World, WeatherGivesCloudsAndRain) {
  struct Case {
    float weather, cloud, scale, rain, volume, rate;
  };
  const float full = 0.2f * 0.75f;
  // The rows fit cloud = (weather - 0.15) / 0.57 held between 0 and 1, scale = 0.5 + 3 * cloud,
  // and rain rising from 0 at cloud 0.8 to 1 at cloud 1. Cloud 0.9 thus gives scale 3.2, rain 0.5
  // and a rate of 100, half the full 200.
  for (Case c : {Case{0, 0, 0.5f, 0, 0, 0},
                 {0.15f, 0, 0.5f, 0, 0, 0},
                 {0.72f, 1, 3.5f, 1, full, 200},
                 {1, 1, 3.5f, 1, full, 200},
                 {0.15f + 0.57f * 0.8f, 0.8f, 2.9f, 0, 0, 0},
                 {0.15f + 0.57f * 0.9f, 0.9f, 3.2f, 0.5f, full / 2, 100}}) {
    // The computed cloud, not the table's, goes into the next rules. The tolerances widen with the
    // slopes: rain rises five times as fast as cloud, and the rate is 200 times the rain.
    float cloud = World::CloudFraction(c.weather);
    EXPECT_NEAR(cloud, c.cloud, 1e-5f) << c.weather;
    EXPECT_NEAR(World::CloudScale(cloud).x, c.scale, 1e-5f);
    EXPECT_EQ(World::CloudScale(cloud).y, 1);
    float rain = World::RainAmount(cloud);
    EXPECT_NEAR(rain, c.rain, 1e-4f) << c.weather;
    EXPECT_NEAR(World::RainVolume(rain), c.volume, 1e-5f);
    EXPECT_NEAR(World::RainRate(rain), c.rate, 0.02f);
  }
}

TEST(World, AmbientIsWhiteAtNoonAndHalfGreyAtMidnight) {
  EXPECT_FLOAT_EQ(World::AmbientLevel(0.5f), 1);
  // 0 and 1 are the same midnight, so their levels must match or the light would jump as the day
  // wraps.
  EXPECT_FLOAT_EQ(World::AmbientLevel(0), 0.5f);
  EXPECT_FLOAT_EQ(World::AmbientLevel(1), 0.5f);
  EXPECT_FLOAT_EQ(World::AmbientLevel(0.25f), 0.75f);
}

TEST(World, TilesWrapInsideTheSpanInWholeMetres) {
  struct Case {
    float local, origin, span, expected;
  };
  // Positions move by whole spans into the range from origin up to, but not including, origin +
  // span, and end on whole metres: -30 + 100 = 70, while -5.5 already lies within -100 to 0 and is
  // only rounded.
  for (Case c : {Case{110, 10, 100, 10},  // origin + span goes back to the origin
                 {10, 10, 100, 10},
                 {55.4f, 10, 100, 55},
                 {-30, 10, 100, 70},    // behind the origin: a whole span on
                 {250.5f, 0, 100, 50},  // halves go to the even metre
                 {251.5f, 0, 100, 52},
                 {-5.5f, -100, 100, -6}})
    EXPECT_FLOAT_EQ(World::WrapCoordinate(c.local, c.origin, c.span), c.expected)
        << c.local << " in " << c.origin << "+" << c.span;
}

TEST(World, TrafficLightsJoinTheirRoadByYaw) {
  using D = SceneManager::PlaneDirection;
  struct Case {
    float yaw;
    D dir;
  };
  // The cases fit the size of the yaw taken between -180 and 180: from 45 up to, but not
  // including, 135 is Z, the rest X. 315 is -45 and so Z, though 135, half a turn away, is X;
  // reducing the yaw by half turns would get one of them wrong.
  for (Case c : {Case{0, D::X},
                 {44, D::X},
                 {45, D::Z},
                 {90, D::Z},
                 {134.9f, D::Z},
                 {135, D::X},
                 {180, D::X},
                 {270, D::Z},
                 {315, D::Z},
                 {316, D::X},
                 {-44, D::X},
                 {-46, D::Z},
                 {360, D::X}})
    EXPECT_EQ(World::TrafficLightDirection(c.yaw), c.dir) << c.yaw;
}

struct WorldScene {
  engine::Scene scene{"Game", 0};
  SceneManager* sm;
  World* world;
  engine::GameObject* camera;
  // Copied before the constructor's body makes a World that writes to these shared settings; the
  // destructor puts them back for the next test.
  engine::RenderSettings saved = engine::RenderSettings::Current();

  WorldScene() {
    engine::Scenes::SetActive(&scene);
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    camera = scene.CreateObject("Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    world = World::Create(scene, nullptr);
    scene.Update();  // the pending starts
  }
  ~WorldScene() {
    engine::RenderSettings::Current() = saved;
    engine::Scenes::SetActive(nullptr);
  }
  void Show(float day, float weather) {
    sm->dayFraction = day;
    sm->weatherFraction = weather;
    scene.LateUpdate();
  }
};

TEST(World, FollowsTheClockAndWeather) {
  WorldScene w;
  ASSERT_EQ(w.world->cloudTileArray.size(), 64u);
  ASSERT_EQ(w.world->oceanTileArray.size(), 64u);
  // The World's own transform follows the camera; tiles parented to it would be dragged along
  // instead of keeping their whole-metre places.
  EXPECT_EQ(w.world->cloudTileArray[0]->parent(), nullptr) << "the tiles are detached";
  EXPECT_EQ(w.world->halfHeight, 4);
  EXPECT_EQ(w.world->verticalPixels, 3);

  w.camera->transform()->SetPosition({1000, 30, -2000});
  w.Show(0.5f, 0);
  w.Show(0.5f, 0);  // the clouds take the height shown in the frame before
  const auto& rs = engine::RenderSettings::Current();
  EXPECT_TRUE(w.world->dayTime);
  EXPECT_TRUE(w.world->sun->activeSelf());
  EXPECT_FALSE(w.world->moon->activeSelf());
  EXPECT_FALSE(w.world->starParticles->activeSelf());
  EXPECT_FLOAT_EQ(rs.sunIntensity, 1);
  EXPECT_LT(rs.sunDirection.y, -0.99f) << "the noon sun shines straight down";
  EXPECT_EQ(rs.ambientColor, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(w.world->worldT->position(), (engine::Vector3{1000, 30, -2000}));
  // The colours come from the sky texture's noon column, clear row.
  engine::Color noon = World::Pixel(*w.world->skyTexture, 12, 0);
  EXPECT_EQ(w.sm->curSkyColor, (engine::Vector4{noon.r, noon.g, noon.b, noon.a}));
  EXPECT_GT(noon.b, 0.7f);
  EXPECT_EQ(w.sm->curWaterColor, (engine::Vector4{0, 0.5f, 0.75f, 0.75f}));
  EXPECT_FLOAT_EQ(w.sm->curCloudHeight, 140);
  // Every tile inside the span around the camera, the clouds at their height.
  const float range = w.world->range;
  for (auto& t : w.world->oceanTileArray) {
    EXPECT_GE(t->position().x, 1000 - range);
    EXPECT_LT(t->position().x, 1000 + range);
    EXPECT_GE(t->position().z, -2000 - range);
    EXPECT_LT(t->position().z, -2000 + range);
  }
  EXPECT_FLOAT_EQ(w.world->cloudTileArray[5]->position().y, 140);
  EXPECT_FLOAT_EQ(w.world->cloudTileArray[5]->localScale().x, 0.5f);
  // The shared water mesh carries the waves.
  EXPECT_FLOAT_EQ(w.world->waterTile->vertices[3].y,
                  w.sm->WaterLevel(w.world->waterTile->vertices[3]));

  w.Show(0, 1);
  EXPECT_FALSE(w.world->dayTime);
  EXPECT_FALSE(w.world->sun->activeSelf());
  EXPECT_TRUE(w.world->moon->activeSelf());
  EXPECT_TRUE(w.world->starParticles->activeSelf());
  EXPECT_FLOAT_EQ(rs.sunIntensity, 0.5f);
  EXPECT_LT(rs.sunDirection.y, -0.99f) << "the midnight moon is overhead";
  EXPECT_FLOAT_EQ(rs.ambientColor.r, 0.5f);
  EXPECT_FLOAT_EQ(w.sm->cloudFraction, 1);
  EXPECT_FLOAT_EQ(w.world->rainRate, 200);
  EXPECT_TRUE(w.world->rainParticles->activeSelf());
  EXPECT_FLOAT_EQ(w.world->cloudTileArray[5]->localScale().x, 3.5f);
  // The column follows the day, 0 at midnight and 12 at noon; the row follows the weather, 0 when
  // clear and 3 at its fullest.
  engine::Color night = World::Pixel(*w.world->skyTexture, 0, 3);
  EXPECT_EQ(w.sm->curSkyColor, (engine::Vector4{night.r, night.g, night.b, night.a}));
}

TEST(World, KeepsFollowingItsCameraUntilItStopsBeingTheWorldCamera) {
  WorldScene w;
  engine::GameObject* second = w.scene.CreateObject("Second camera");
  second->SetTag("MainCamera");
  second->AddComponent<engine::Camera>();
  w.camera->transform()->SetPosition({10, 0, 0});
  second->transform()->SetPosition({20, 0, 0});
  struct Step {
    const char* what;
    std::function<void()> change;
    float followedX;
  };
  auto* first = w.camera->GetComponent<engine::Camera>();
  // Each step acts on the state the one before it left, so their order matters. A camera is kept
  // while it is active, enabled and tagged; only when it fails one of these does the World turn to
  // another.
  const std::vector<Step> steps = {
      {"the first in the scene's order", [] {}, 10},
      {"the other once the first is disabled", [&] { first->SetEnabled(false); }, 20},
      {"still the other with the first back", [&] { first->SetEnabled(true); }, 20},
      {"the first once the other loses its tag", [&] { second->SetTag("Untagged"); }, 10},
      {"the other tagged again, while the first is kept", [&] { second->SetTag("MainCamera"); },
       10},
      {"the other once the first is inactive", [&] { w.camera->SetActive(false); }, 20},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    w.Show(0.5f, 0);
    EXPECT_FLOAT_EQ(w.world->worldT->position().x, s.followedX);
  }
  w.scene.DestroyImmediate(second);
  w.camera->SetActive(true);
  w.Show(0.5f, 0);
  EXPECT_FLOAT_EQ(w.world->worldT->position().x, 10) << "back to the first once the other is gone";
}

TEST(World, ACustomEnvironmentNeverReadsTheSkyTexture) {
  WorldScene w;
  w.sm->SetCustomEnvironment(0.5f, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90);
  // With the texture gone, the colours can only come from the values set above. Those have three
  // parts, so the alpha is added: 1 for the sky, 0.75 for clouds and water.
  w.world->skyTexture.reset();
  w.Show(0.5f, 0);
  EXPECT_EQ(w.sm->curSkyColor, (engine::Vector4{1, 0, 0, 1}));
  EXPECT_EQ(w.sm->curCloudColor, (engine::Vector4{0, 1, 0, 0.75f}));
  EXPECT_EQ(w.sm->curWaterColor, (engine::Vector4{0, 0, 1, 0.75f}));
  EXPECT_FLOAT_EQ(w.sm->curCloudHeight, 90);
  EXPECT_EQ(w.world->cloudsMaterial->color, (engine::Color{0, 1, 0, 0.75f}));
}

TEST(World, RemovalDropsTheTilesAndRestoresTheMaterials) {
  WorldScene w;
  w.Show(0.5f, 0);
  auto clouds = w.world->cloudsMaterial;
  auto water = w.world->waterMaterial;
  engine::Handle<engine::Transform> tile = w.world->oceanTileArray[0];
  w.scene.Destroy(w.world->gameObject());
  // The removal is complete once the frame has ended. The tiles have no parent, so destroying the
  // World's object does not take them along through the hierarchy.
  w.scene.EndFrame();
  EXPECT_FALSE(tile.Get());
  EXPECT_EQ(clouds->color, engine::Color::White());
  EXPECT_EQ(water->color, (engine::Color{0.5f, 0.75f, 1, 0.75f}));
}

}  // namespace
}  // namespace qw
