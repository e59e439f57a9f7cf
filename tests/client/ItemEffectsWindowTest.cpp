// Item effects in a real window under Xvfb with Mesa's software OpenGL: the
// client manager shows an explosion, a shot's trail, a muzzle flash and a
// placement preview; the frame is read back, saved for a look and checked
// for their colours, then again once the explosion and the trail are over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Scene.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/time/Time.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

struct Counts {
  int orange = 0, grey = 0, green = 0, red = 0;
};

// Pixels of the explosion (orange), the trail (mid grey), the good preview
// (green over the ground) and the bad one (red).
Counts Count(const engine::Picture& p) {
  Counts c;
  for (int i = 0; i < p.width * p.height; ++i) {
    const int r = p.rgba[i * 4], g = p.rgba[i * 4 + 1], b = p.rgba[i * 4 + 2];
    // The thresholds leave out the backdrop: the ground is about (64, 56, 51) and the clear colour
    // about (20, 20, 31), which match none of the four tests.
    if (r > 200 && g > 90 && g < 180 && b < 80) ++c.orange;
    // Each channel has to lie within 117 to 139.
    if (std::abs(r - 128) < 12 && std::abs(g - 128) < 12 && std::abs(b - 128) < 12) ++c.grey;
    // Compares the channels with each other instead of with fixed levels, so green blended over
    // the ground still counts.
    if (g > r + 60 && g > b + 40) ++c.green;
    if (r > g + 90 && r > b + 90) ++c.red;
  }
  return c;
}

// ASSERT_TRUE needs a function that returns void. The draw lambda below returns Counts, so the
// check sits here.
void Save(const engine::Picture& p, const char* name) { ASSERT_TRUE(test::SavePicture(p, name)); }

TEST(ItemEffectsWindow, AnExplosionATrailAndAPreviewShowAndGo) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  // Installed before the fixture starts, so the client and its effects read simulated time from
  // their first frame on.
  auto clock = std::make_shared<engine::SimulatedClock>(100);
  engine::Time::Get().UseClock(clock);
  {
    // The inner block ends the client and its window before the real clock returns and before the
    // X server, declared outside, goes away.
    test::ClientFixture f;
    std::string error;
    engine::WindowOptions options;
    options.width = 480;
    options.height = 320;
    auto window = engine::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    ClManager& m = f.Start(std::move(window));
    engine::Scene& scene = f.app->scene();
    // The menu's scenery would add its own pixels to the counts.
    if (engine::GameObject* s = m.menuScenery.Get()) s->SetActive(false);

    engine::GameObject* camObject = scene.CreateObject("Effects Camera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = {0.08f, 0.08f, 0.12f, 1};
    camObject->transform()->SetPosition({0, 3, -12});
    camObject->transform()->SetRotation(Quaternion::Euler(10, 0, 0));
    test::UnlitBox(scene, "Ground", {0, -0.5f, 0}, {40, 1, 40}, {0.25f, 0.22f, 0.2f, 1});
    engine::GameObject* muzzle = scene.CreateObject("Muzzle");
    muzzle->transform()->SetPosition({2, 1.2f, -3});
    engine::GameObject* good =
        test::UnlitBox(scene, "Good Crate", {5, 0.5f, 0}, {1.5f, 1, 1.5f}, {});
    engine::GameObject* bad =
        test::UnlitBox(scene, "Bad Crate", {-6.5f, 0.5f, 2}, {1.5f, 1, 1.5f}, {});

    m.PlayDestroyEffect(static_cast<int>(DestroyEffect::BoomBig), {-3, 1.5f, 0},
                        Quaternion::Identity());
    m.HitscanTrail({2, 1.2f, -3}, {8, 4, 20}, muzzle);
    m.PlayFireEffect(static_cast<int>(FireEffect::MuzzleFlash), muzzle->transform());
    m.SetPreviewMaterial(good, true);
    m.SetPreviewMaterial(bad, false);

    auto renderer = engine::CreateGlRenderer();
    engine::Window& w = f.app->window();
    // Advances one frame, draws and counts. The frame is read before SwapBuffers, since the back
    // buffer's content is undefined after a swap.
    auto draw = [&](const char* file) {
      clock->Advance(0.02);
      f.app->loop().Tick();
      renderer->Render(scene, *camera, w.width(), w.height(), engine::RenderSettings::Current());
      engine::Picture p = engine::ReadFrame(w.width(), w.height());
      w.SwapBuffers();
      Save(p, file);
      return Count(p);
    };
    const Counts during = draw("item_effects_during.png");
    EXPECT_GT(during.orange, 2000) << "the big boom";
    EXPECT_GT(during.grey, 40) << "the shot's trail";
    EXPECT_GT(during.green, 300) << "the good preview";
    EXPECT_GT(during.red, 300) << "the bad preview";

    // Small steps instead of one jump, so the per-frame updates run as in play. With the frame
    // that draw adds, the second picture is taken 3.52 s after the first.
    for (int i = 0; i < 175; ++i) {  // 3.5 s
      clock->Advance(0.02);
      f.app->loop().Tick();
    }
    const Counts after = draw("item_effects_after.png");
    EXPECT_LT(after.orange, 20) << "the boom is over";
    EXPECT_LT(after.grey, 10) << "and so is the trail";
    EXPECT_GT(after.green, 300) << "the previews stay";
    // The GL renderer is released while the window and its context still exist.
    renderer.reset();
  }
  // The clock is shared by the whole process; later tests expect real time.
  engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
}

}  // namespace
}  // namespace qw
