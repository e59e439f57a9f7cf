// The main camera in first person on a headless client with the interface:
// a zoomed rifle narrows the view by its zoom and brings the view to its
// sight, and an upright player in the sight's line becomes the aim target.
#include <gtest/gtest.h>

#include "client/interface/MainCamera.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "entities/core/ClEquipable.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/PlayerRecords.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Runs the camera inside a whole headless client on a simulated clock, so that smoothing and
// zooming advance by a fixed 0.02 s a frame. The fixture starts the interface, connects and builds
// the places, and players then arrive through packets written as the server sends them. Zoom is
// held by putting the fixture's own input state in place of the platform's and pressing the bound
// mouse button. The tests step frames and read the camera and the manager; the last one calls the
// aim pull alone, without a client.
struct ViewFixture : test::InterfaceFixture {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  ViewFixture() {
    // The clock goes in before the interface starts, so times read during start-up and in later
    // frames come from the same clock.
    engine::Time::Get().UseClock(clock);
    StartInterface();
    Connect();
    SceneManager::Current()->SetMinInteriors(1);
    SceneManager::Current()->BuildPlaces();
  }
  ~ViewFixture() {
    // The platform must not keep pointing at keys, which is destroyed with the fixture. Without a
    // call to HoldZoom nothing was replaced and saved is null.
    if (saved) ClManager::platform().input = saved;
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Time moves before the frame runs, so each frame sees a step of 0.02 s.
      clock->Advance(0.02);
      Frames();
    }
  }
  template <class F>
  void Deliver(ClPacket id, F write) {
    std::array<uint8_t, 4096> buffer{};
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    // Only the bytes written go on, not the whole 4096-byte buffer.
    auto bytes = w.Written();
    Receive(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  // Adds the entity first and then activates it with its shown state, as the second packet refers
  // to the first by id. The lookup may give null, so callers check the result.
  ShPlayer* Player(int32_t id, bool main, const char* name, const test::PlayerShown& shown) {
    Deliver(ClPacket::AddEntity, [&](MyWriter& w) { test::WriteCitizen(w, id, main, name); });
    Deliver(ClPacket::ActivateEntity, [&](MyWriter& w) { test::WritePlayerShown(w, id, shown); });
    return EntityCollections::FindByID<ShPlayer>(id);
  }
  // Holds the zoom binding (the right mouse button) from here on, as a
  // player aiming does.
  void HoldZoom(bool held) {
    const InputButton& b = manager->buttonInput[static_cast<size_t>(InputType::Zoom)];
    ASSERT_TRUE(b.mouse);
    // Kept on the first call only. A second call would otherwise save the fixture's own input
    // state, and the destructor would put that back.
    if (!saved) saved = ClManager::platform().input;
    ClManager::platform().input = &keys;
    keys.SetMouseButton(b.button, held);
  }
  engine::InputState keys;
  engine::InputState* saved = nullptr;
  MainCamera* Camera() const {
    auto found = app->scene().FindObjectsOfType<MainCamera>();
    return found.empty() ? nullptr : found.front();
  }
};

TEST(MainCameraView, AZoomedRifleNarrowsTheViewByItsZoomAndBringsTheViewToItsSight) {
  ViewFixture f;
  f.ui().CloseCurrentMenu(true);
  test::PlayerShown shown;
  shown.equipable = Util::GetPrefabIndex("Rifle");
  ShPlayer* me = f.Player(10, true, "me", shown);
  ASSERT_NE(me, nullptr);
  f.Run(5);
  MainCamera* cam = f.Camera();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(cam->target.Get(), me);
  ShEquipable* rifle = me->curEquipable.Get();
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(rifle->clEquipable, nullptr);
  const engine::Transform* sight = rifle->clEquipable->ZoomT();
  ASSERT_NE(sight, nullptr);
  const float zoom = rifle->clEquipable->ZoomFactor();
  ASSERT_GT(zoom, 1);

  f.HoldZoom(true);
  // 100 frames are 2 s. Each keeps 1 - 8 x 0.02 = 0.84 of the remaining difference, so practically
  // nothing of it is left.
  f.Run(100);
  ASSERT_EQ(me->mode, MoveMode::Zoom);
  EXPECT_NEAR(cam->worldCamera->fieldOfView, cam->defaultFOV / zoom, 0.1f);
  EXPECT_NEAR(cam->firstPersonCamera->fieldOfView, cam->defaultFOV / zoom, 0.1f);
  EXPECT_FLOAT_EQ(cam->transformAmount, 1);
  EXPECT_LT((cam->firstPersonT->position() - sight->position()).Magnitude(), 0.01f)
      << "the view looks through the sight";

  f.HoldZoom(false);
  // The same 2 s bring the view back, and the first-person view returns to the world camera's
  // position.
  f.Run(100);
  EXPECT_NEAR(cam->worldCamera->fieldOfView, cam->defaultFOV, 0.1f);
  EXPECT_FLOAT_EQ(cam->transformAmount, 0);
  EXPECT_LT((cam->firstPersonT->position() - cam->worldCameraT->position()).Magnitude(), 0.01f);
}

TEST(MainCameraView, AnUprightPlayerInTheZoomedSightBecomesTheAimTarget) {
  ViewFixture f;
  f.ui().CloseCurrentMenu(true);
  test::PlayerShown shown;
  shown.equipable = Util::GetPrefabIndex("Rifle");
  ShPlayer* me = f.Player(10, true, "me", shown);
  ASSERT_NE(me, nullptr);
  f.Run(5);
  const Vector3 ahead = me->ViewT()->forward();
  test::PlayerShown there;
  // The height is dropped from the view direction before normalizing, so the other player stands
  // 12 units away on the same level even if the view tilts.
  there.at = me->GetPosition() + Vector3{ahead.x, 0, ahead.z}.Normalized() * 12;
  ShPlayer* other = f.Player(11, false, "other", there);
  ASSERT_NE(other, nullptr);
  f.Run(5);
  f.HoldZoom(true);
  f.Run(100);
  ASSERT_EQ(me->mode, MoveMode::Zoom);
  EXPECT_EQ(f.manager->aimTarget.Get(), other);
  // The zoom stays held here, so the preference alone accounts for the lost target.
  f.manager->autoaim = false;
  f.Run(2);
  EXPECT_EQ(f.manager->aimTarget.Get(), nullptr) << "not without the preference";
  f.manager->autoaim = true;
  f.HoldZoom(false);
  f.Run(2);
  EXPECT_EQ(f.manager->aimTarget.Get(), nullptr) << "only while zoomed";
}

// The pull toward the aim target: 15 look scales per screen from the middle,
// never longer than 0.75 look scales.
TEST(MainCameraView, TheAimPullIsShortAndTowardTheTarget) {
  // Offsets from the middle times 15: 0.02 gives 0.3 and -0.05 gives -0.75, just at the limit. The
  // corner gives (7.5, 7.5), which is shortened to length 0.75 along the same diagonal.
  struct Case {
    engine::Vector2 at, pull;
  } cases[] = {
      {{0.5f, 0.5f}, {0, 0}},
      {{0.52f, 0.5f}, {0.3f, 0}},
      {{0.5f, 0.45f}, {0, -0.75f}},
      {{1, 1}, {0.75f * 0.70710678f, 0.75f * 0.70710678f}},
  };
  for (const Case& c : cases) {
    const engine::Vector2 pull = ClManager::AimPull(c.at, 1);
    EXPECT_NEAR(pull.x, c.pull.x, 1e-4f) << c.at.x << " " << c.at.y;
    EXPECT_NEAR(pull.y, c.pull.y, 1e-4f) << c.at.x << " " << c.at.y;
  }
  // The limit scales with the look scale: 0.5 x 15 x 0.02 = 0.15 is cut to 0.75 x 0.02 = 0.015.
  EXPECT_NEAR(ClManager::AimPull({1, 0.5f}, 0.02f).x, 0.015f, 1e-6f);
}

}  // namespace
}  // namespace qw
