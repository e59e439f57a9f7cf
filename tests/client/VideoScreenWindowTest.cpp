// A shipped video screen in a real window under Xvfb with Mesa's software
// OpenGL: a link served on loopback plays on it, and the frame read back
// shows the loading picture, then each second's colour as the clock moves.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Scene.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Time.h"
#include "engine/video/VideoPlayer.h"
#include "entities/core/ShEntity.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestVideo.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

struct Counts {
  int red = 0, green = 0, grey = 0;
  // The video's white stripe: rows of it above and below the frame's middle.
  int whiteAbove = 0, whiteBelow = 0;
};

Counts Count(const engine::Picture& p) {
  Counts c;
  for (int i = 0; i < p.width * p.height; ++i) {
    const int r = p.rgba[i * 4], g = p.rgba[i * 4 + 1], b = p.rgba[i * 4 + 2];
    if (r > 170 && g < 80 && b < 80) ++c.red;
    if (g > 150 && r < 80 && b < 90) ++c.green;
    if (std::abs(r - 40) < 8 && std::abs(g - 40) < 8 && std::abs(b - 40) < 8) ++c.grey;
    if (r > 235 && g > 235 && b > 235) ++(i / p.width < p.height / 2 ? c.whiteAbove : c.whiteBelow);
  }
  return c;
}

constexpr test::Rgb kRed{220, 30, 30}, kGreen{30, 200, 40};

TEST(VideoScreenWindow, AScreenShowsTheLoadingPictureThenItsVideoSecondBySecond) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::TempDir dir;
  ASSERT_TRUE(test::WriteTestVideo(dir.path / "news.mkv", {.seconds = {kRed, kGreen}}));
  test::VideoSite site(dir.path);
  auto clock = std::make_shared<engine::SimulatedClock>(100);
  engine::Time::Get().UseClock(clock);
  {
    test::ClientFixture f;
    std::string error;
    engine::WindowOptions options;
    options.width = 480;
    options.height = 320;
    auto window = engine::OpenWindow(options, error);
    ASSERT_TRUE(window) << error;
    ClManager& m = f.Start(std::move(window));
    engine::Scene& scene = f.app->scene();
    if (engine::GameObject* s = m.menuScenery.Get()) s->SetActive(false);
    SceneManager* sm = SceneManager::Current();
    ASSERT_TRUE(sm);
    engine::GameObject* o =
        sm->Instantiate(sm->GetEntity("VideoScreen"), nullptr, {0, 0, 0}, Quaternion::Identity());
    ASSERT_TRUE(o);
    auto* screen = o->GetComponent<ShEntity>();
    ASSERT_TRUE(screen);
    screen->PreInitialize(41, ShManager::Current(), &m);
    screen->Initialize();
    ASSERT_TRUE(screen->clEntity);
    o->SetActive(true);
    ClEntity& cl = *screen->clEntity;
    ASSERT_TRUE(cl.HasVideoPlayer());

    engine::GameObject* eye = scene.CreateObject("Screen Camera");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
    camera->backgroundColor = {0.5f, 0.55f, 0.6f, 1};
    eye->transform()->SetPosition({0, 2.1f, -5});
    auto renderer = engine::CreateGlRenderer();
    engine::Window& w = f.app->window();
    auto frame = [&](double seconds) {
      clock->Advance(seconds);
      f.app->loop().Tick();
    };
    // The clock starts at a random time of day, which shades the screen's
    // frame and stand: drawn at noon, they never pass for the loading grey.
    auto draw = [&](const char* file) {
      test::DrawAtNoon();
      renderer->Render(scene, *camera, w.width(), w.height(), engine::RenderSettings::Current());
      engine::Picture p = engine::ReadFrame(w.width(), w.height());
      w.SwapBuffers();
      EXPECT_TRUE(test::SavePicture(p, file));
      return Count(p);
    };
    // Frames that hold the clock still until the decoding thread has put
    // what is due into the screen's texture: what is drawn then is the same
    // picture however fast the machine decodes.
    auto until = [&](const std::function<bool()>& done) {
      return test::WaitUntil(done, test::kWait, [&] { frame(0); });
    };
    auto shows = [&](test::Rgb colour) {
      return [&cl, colour] { return test::ShowsColour(*cl.renderTexture->texture, colour); };
    };

    cl.ClVideoPlay(site.Url("news.mkv"), 0);
    const Counts loading = draw("video_screen_loading.png");
    EXPECT_GT(loading.grey, 4000) << "the loading picture fills the screen";
    ASSERT_TRUE(until([&] { return cl.videoReadyAndPlaying; }));
    // The middle of each second: a key picture, away from the change of
    // colour and from the loop back to the start.
    frame(0.5);
    ASSERT_TRUE(until(shows(kRed)));
    const Counts first = draw("video_screen_first.png");
    EXPECT_GT(first.red, 8000);
    EXPECT_LT(first.green, 50);
    // The frame's rows run top first: the stripe along the top of the video
    // shows at the top of the screen.
    EXPECT_GT(first.whiteAbove, 1000);
    EXPECT_LT(first.whiteBelow, 50);
    frame(1.0);
    ASSERT_TRUE(until(shows(kGreen)));
    const Counts second = draw("video_screen_second.png");
    EXPECT_GT(second.green, 8000);
    EXPECT_LT(second.red, 50);
    cl.ClVideoStop();
    const Counts stopped = draw("video_screen_stopped.png");
    EXPECT_LT(stopped.green + stopped.red + stopped.grey, 50) << "black once stopped";
    renderer.reset();
  }
  engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
}

}  // namespace
}  // namespace qw
