// The main camera's rules: mode cycling, field-of-view smoothing, the view
// angle clamp, the fog above and below the water, screenshot numbers, and
// the camera in a scene without a target.
#include <gtest/gtest.h>

#include <fstream>

#include "client/interface/MainCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/render/RenderSettings.h"
#include "foundation/ConstantSets.h"
#include "tests/support/TempDir.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using Mode = MainCamera::CameraMode;
using engine::Quaternion;
using engine::Vector3;

// Checks the camera's static calculations on plain numbers, then one whole camera in a small
// scene. The static functions take all they need as arguments, so those tests need no client, and
// the screenshot test only a temporary directory. The last test adds a scene manager and a camera
// to a scene, runs one update and one late update, and reads the fog from the render settings,
// which are shared by the process and so are put back at the end.
TEST(MainCamera, ModesCycleBackToFirstPerson) {
  EXPECT_EQ(MainCamera::Next(Mode::FirstPerson), Mode::ThirdPerson);
  EXPECT_EQ(MainCamera::Next(Mode::ThirdPerson), Mode::Static);
  EXPECT_EQ(MainCamera::Next(Mode::Static), Mode::FirstPerson);
}

TEST(MainCamera, TheFieldOfViewFollowsZoomAndSprint) {
  // Zoom divides the default by the zoom factor, 60 / 4 = 15, and Positive widens it by a tenth to
  // 66. The other two modes ignore the factor.
  EXPECT_FLOAT_EQ(MainCamera::TargetFieldOfView(60, MoveMode::Zoom, 4), 15);
  EXPECT_FLOAT_EQ(MainCamera::TargetFieldOfView(60, MoveMode::Positive, 4), 66);
  EXPECT_FLOAT_EQ(MainCamera::TargetFieldOfView(60, MoveMode::Normal, 4), 60);
  EXPECT_FLOAT_EQ(MainCamera::TargetFieldOfView(60, MoveMode::Negative, 4), 60);
  // 8 x frame time of the remaining difference each frame, at most all of it.
  EXPECT_FLOAT_EQ(MainCamera::StepFieldOfView(60, 15, 0.02f), 60 - 45 * 0.16f);
  // 8 x 0.5 would be four times the difference. The share is capped at 1, so a slow frame lands on
  // 15 instead of swinging past it.
  EXPECT_FLOAT_EQ(MainCamera::StepFieldOfView(60, 15, 0.5f), 15);
  float fov = 60;
  // Each step keeps 1 - 8 x 0.0025 = 0.98 of the difference, and 0.98 to the 50th is about 0.364,
  // close to 1/e = 0.368.
  for (int i = 0; i < 50; ++i) fov = MainCamera::StepFieldOfView(fov, 15, 0.0025f);  // 0.125 s
  EXPECT_NEAR((fov - 15) / 45, std::exp(-1.0f), 0.01f) << "a time constant of 0.125 s";
}

TEST(MainCamera, TheItemViewNeverLagsMoreThanTheLimit) {
  Quaternion view = Quaternion::Euler(0, 90, 0);
  Quaternion lagging = Quaternion::Euler(0, 30, 0);
  Quaternion clamped = MainCamera::ClampViewAngle(lagging, view);
  // The lag is 60 degrees and the limit 25, so the result lies 35 degrees from where the item was.
  EXPECT_NEAR(Quaternion::Angle(clamped, view), 25, 0.05f);
  EXPECT_NEAR(Quaternion::Angle(clamped, lagging), 35, 0.05f) << "turned toward the view";
  // 10 degrees of lag is within the limit, so the rotation comes back unchanged.
  Quaternion near = Quaternion::Euler(0, 80, 0);
  EXPECT_EQ(MainCamera::ClampViewAngle(near, view), near);
}

TEST(MainCamera, FogClosesInUnderWaterAndThinsWithClearSkies) {
  engine::Color water{0, 0.5f, 0.75f, 0.75f}, sky{0.3f, 0.6f, 0.9f, 1};
  // The 0.5 halves all four components of the water colour, alpha included.
  EXPECT_EQ(MainCamera::FogFor(true, water, sky, 0.5f),
            (MainCamera::Fog{{0, 0.25f, 0.375f, 0.375f}, 0, 50}));
  EXPECT_EQ(MainCamera::FogFor(false, water, sky, 0), (MainCamera::Fog{sky, 256 * 0.9f, 256}));
  EXPECT_EQ(MainCamera::FogFor(false, water, sky, 1), (MainCamera::Fog{sky, 0, 256}));
}

TEST(MainCamera, ScreenshotsNeverOverwriteAPicture) {
  test::TempDir dir("qwshots");
  for (const char* name : {"0.png", "1.png", "2.png", "notes.txt", "7.txt"})
    std::ofstream(dir.path / name) << "x";
  // 5 is free, so it is returned as passed in. Once 5.png and 6.png exist the answer is 7 although
  // 7.txt is there: only pictures take a number.
  EXPECT_EQ(MainCamera::NextScreenshotNumber(dir.path, 5), 5) << "five files: number 5";
  std::ofstream(dir.path / "5.png") << "x";
  std::ofstream(dir.path / "6.png") << "x";
  EXPECT_EQ(MainCamera::NextScreenshotNumber(dir.path, 5), 7) << "past the numbers taken";
}

TEST(MainCamera, WithoutATargetOnlyTheFogFollowsTheSky) {
  engine::Scene scene("Game", 0);
  engine::Scenes::SetActive(&scene);
  // A copy, not a reference, since the camera writes into the current settings during the frame.
  engine::RenderSettings saved = engine::RenderSettings::Current();
  auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
  auto* cam = scene.CreateObject("Main Camera")->AddComponent<MainCamera>();
  ASSERT_TRUE(cam->worldCamera);
  EXPECT_EQ(cam->worldCamera->gameObject()->tag(), MainCamera::kWorldCameraTag);
  EXPECT_FLOAT_EQ(cam->defaultFOV, 60);
  EXPECT_FLOAT_EQ(cam->GetZoomFactor(), 1);
  EXPECT_EQ(cam->processOptions[0].key, "Occlusion");
  EXPECT_FALSE(cam->processOptions[1].enabled);
  sm->curSkyColor = {0.2f, 0.4f, 0.8f, 1};
  sm->cloudFraction = 0.5f;
  scene.Update();
  scene.LateUpdate();
  const auto& rs = engine::RenderSettings::Current();
  EXPECT_EQ(rs.fogColor, (engine::Color{0.2f, 0.4f, 0.8f, 1}));
  EXPECT_FLOAT_EQ(rs.fogEndDistance, 256);
  // Half cloud leaves half of the clear-sky start: 256 x 0.9 x 0.5 = 115.2.
  EXPECT_FLOAT_EQ(rs.fogStartDistance, 256 * 0.5f * 0.9f);
  EXPECT_EQ(cam->skyCamera->backgroundColor, rs.fogColor);
  EXPECT_EQ(cam->cameraMode, Mode::FirstPerson);
  cam->CycleCamera();  // no target: the mode still moves on
  EXPECT_EQ(cam->cameraMode, Mode::ThirdPerson);
  engine::RenderSettings::Current() = saved;
  engine::Scenes::SetActive(nullptr);
}

}  // namespace
}  // namespace qw
