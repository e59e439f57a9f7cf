// The environment display in a real window under Xvfb with Mesa's software
// OpenGL: sky and ocean drawn at noon and at midnight, read back, saved for
// a look and compared as day and night.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/Xvfb.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// Draws the same scene twice, changing only the time of day, and judges the pictures by averages
// over two bands. Each call of draw sets the clock, updates, renders, reads the frame back, saves
// it and measures it. Averages and wide margins leave room for small differences in waves, clouds
// and rasterising that an exact picture comparison would reject.
struct Shares {
  float skyBrightness = 0, seaBrightness = 0, skyBlue = 0, seaBlue = 0;
};

// Mean brightness and blueness of the upper third (sky) and lower third (sea).
Shares Measure(const engine::Picture& p) {
  Shares s;
  auto band = [&p](int from, int to, float& bright, float& blue) {
    double sum = 0, b = 0;
    int n = 0;
    for (int y = from; y < to; ++y)
      for (int x = 0; x < p.width; ++x) {
        const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
        sum += (px[0] + px[1] + px[2]) / 3.0;
        // Blue above the mean of red and green: grey gives 0 and a warm colour less than 0, so
        // brightness alone does not count as blue.
        b += px[2] - (px[0] + px[1]) / 2.0;
        ++n;
      }
    bright = static_cast<float>(sum / n);
    blue = static_cast<float>(b / n);
  };
  band(0, p.height / 3, s.skyBrightness, s.skyBlue);
  // Of 320 rows, 0 to 105 count as sky and 213 to 319 as sea; the rows between, around the
  // horizon, are left out.
  band(p.height * 2 / 3, p.height, s.seaBrightness, s.seaBlue);
  return s;
}

void Save(const engine::Picture& p, const char* name) {
  std::filesystem::create_directories(QW_TEST_OUTPUT);
  auto png = engine::EncodePng(p);
  // A failed assertion leaves only this function, so the caller still measures the picture.
  ASSERT_TRUE(png);
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / name, std::ios::binary) << *png;
}

TEST(WorldWindow, SkyAndOceanShowDayAndNight) {
  // Declared first so that it is destroyed last: the window needs its display until it is closed.
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  std::string error;
  engine::WindowOptions options;
  options.width = 480;
  options.height = 320;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  auto renderer = engine::CreateGlRenderer();
  engine::RenderSettings saved = engine::RenderSettings::Current();
  engine::RenderSettings::Current().fogEndDistance = 256;

  {
    engine::Scene scene("Game", 0);
    engine::Scenes::SetActive(&scene);
    auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    engine::GameObject* cam = scene.CreateObject("Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->farClipPlane = 3000;
    cam->transform()->SetPosition({0, 12, 0});
    cam->transform()->SetRotation(engine::Quaternion::Euler(-2, 30, 0));
    World::Create(scene, nullptr);
    scene.Update();  // the pending starts

    auto draw = [&](float day, const char* file) {
      sm->dayFraction = day;
      sm->weatherFraction = 0.3f;  // a few clouds
      scene.LateUpdate();
      scene.LateUpdate();  // the clouds take the height shown in the frame before
      renderer->Render(scene, *camera, window->width(), window->height(),
                       engine::RenderSettings::Current());
      // Read before the swap, since OpenGL leaves the back buffer undefined after it.
      engine::Picture p = engine::ReadFrame(window->width(), window->height());
      window->SwapBuffers();
      Save(p, file);
      return Measure(p);
    };
    Shares noon = draw(0.5f, "world_noon.png");
    Shares midnight = draw(0, "world_midnight.png");

    EXPECT_GT(noon.skyBrightness, 100) << "a bright sky by day";
    EXPECT_GT(noon.skyBlue, 40) << "and a blue one";
    EXPECT_LT(midnight.skyBrightness, 40) << "a dark sky at night";
    EXPECT_GT(noon.seaBrightness, midnight.seaBrightness + 30) << "the sea darkens at night";
    EXPECT_GT(noon.seaBlue, 20) << "a blue sea by day";
    // The scene ends with this block, so it must stop being the active one here; the renderer and
    // the window still exist while its objects go.
    engine::Scenes::SetActive(nullptr);
  }
  engine::RenderSettings::Current() = saved;
  renderer.reset();
}

}  // namespace
}  // namespace qw
