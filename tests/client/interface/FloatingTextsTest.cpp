// Where a name tag or chat bubble lands on the screen: straight ahead in
// the middle, right and up where the world is right and up, nothing for a
// point behind the camera or past its far plane.
#include <gtest/gtest.h>

#include <cmath>

#include "client/interface/FloatingTexts.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

namespace qw {
namespace {

TEST(FloatingTexts, AWorldPointLandsWhereTheCameraSeesIt) {
  engine::Scene scene;
  engine::GameObject* o = scene.CreateObject("Camera");
  o->transform()->SetLocalPosition({10, 2, 10});
  auto* camera = o->AddComponent<engine::Camera>();
  camera->farClipPlane = 100;
  struct Case {
    engine::Vector3 world;
    bool shown;
    float x, y;  // pixels, when shown
  } cases[] = {
      {{10, 2, 20}, true, 480, 300},
      {{10, 2, 9}, false, 0, 0},      // behind
      {{10, 2, 200}, false, 0, 0},    // past the far plane
      {{10, 2, 10.1f}, false, 0, 0},  // nearer than the near plane
  };
  for (const Case& c : cases) {
    const auto at = ScreenPoint(*camera, c.world, 960, 600);
    ASSERT_EQ(at.has_value(), c.shown) << c.world.z;
    if (!at) continue;
    EXPECT_NEAR(at->x, c.x, 0.5f);
    EXPECT_NEAR(at->y, c.y, 0.5f);
  }
  const auto right = ScreenPoint(*camera, {12, 2, 20}, 960, 600);
  const auto up = ScreenPoint(*camera, {10, 4, 20}, 960, 600);
  ASSERT_TRUE(right && up);
  EXPECT_GT(right->x, 480);
  EXPECT_NEAR(right->y, 300, 0.5f);
  EXPECT_LT(up->y, 300);
  // The vertical field of view spans the height: 60 degrees at 10 m.
  const auto top = ScreenPoint(*camera, {10, 2 + 10 * std::tan(0.5236f) * 0.999f, 20}, 960, 600);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->y, 0, 1);
}

}  // namespace
}  // namespace qw
