// The hit-direction marker: its turn toward where a hit came from as the
// view sees it, and one marker's life from the pool and back.
#include <gtest/gtest.h>

#include <chrono>
#include <numbers>

#include "client/effects/EffectPools.h"
#include "client/interface/DamageMarker.h"
#include "client/interface/InterfaceMesh.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(DamageMarker, ItPointsWhereTheHitCameFromAsTheViewSeesIt) {
  engine::Scene scene("Marker", 0);
  engine::Transform* view = scene.CreateObject("View")->transform();
  struct Case {
    float viewYaw, hitAngle, screen;
  } cases[] = {
      {0, 0, 0},            // from the right: right of the centre
      {0, kPi / 2, 90},     // from ahead (+z): above it
      {90, 0, 90},          // the view faces +x: ahead again
      {90, kPi, -90},       // and from -x: behind, below the centre
      {180, kPi / 2, -90},  // the view faces -z: a hit from +z is behind
  };
  for (const Case& c : cases) {
    view->SetRotation(engine::Quaternion::Euler(0, c.viewYaw, 0));
    EXPECT_NEAR(damage_marker::ScreenAngle(c.hitAngle, view), c.screen, 1e-3f)
        << c.viewYaw << " " << c.hitAngle;
  }
  EXPECT_NEAR(damage_marker::ScreenAngle(kPi / 2, nullptr), 90, 1e-3f);
}

TEST(DamageMarker, AMarkerShrinksForItsTimeAndGoesBackToThePool) {
  test::InterfaceFixture f;
  f.StartInterface();
  ASSERT_NE(Util::damageMarkerBuffer, nullptr);
  f.ui().StartDamageMarker(kPi / 2);
  f.Frames(1);
  engine::GameObject* marker = nullptr;
  for (engine::Transform* t : SceneManager::Current()->uiRect->transform()->children())
    if (t->gameObject()->activeSelf() && t->gameObject()->GetComponent<QuadGraphic>())
      marker = t->gameObject();
  ASSERT_NE(marker, nullptr) << "a pool instance under the interface";
  const auto* quad = marker->GetComponent<QuadGraphic>();
  EXPECT_EQ(quad->pos, damage_marker::kPosition);
  EXPECT_GT(quad->extents.x, 0);
  EXPECT_LE(quad->extents.x, damage_marker::kDuration * damage_marker::kLengthPerSecond);
  EXPECT_EQ(quad->extents.y, damage_marker::kHalfThickness);
  EXPECT_EQ(quad->color, (engine::Color{1, 0, 0, 0.4f}));
  EXPECT_NEAR(engine::Quaternion::Angle(marker->transform()->localRotation(),
                                        engine::Quaternion::Euler(0, 0, 90)),
              0, 0.01f)
      << "no camera yet: the world's view";
  const float first = quad->extents.x;
  f.Frames(3);
  EXPECT_LT(quad->extents.x, first) << "it shrinks";
  // Within a second of the game's clock, which a slow frame holds back.
  const double start = engine::Time::Get().time();
  ASSERT_TRUE(f.RunUntil([&] { return !marker->activeSelf(); }));
  EXPECT_LT(engine::Time::Get().time() - start, 1.0);
  EXPECT_EQ(marker->tag(), BaseBuffer::kIdleTag) << "back in its pool";
}

}  // namespace
}  // namespace qw
