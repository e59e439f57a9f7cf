// The client in a real window under Xvfb with Mesa's software OpenGL joins
// the real program's server on loopback; once the exterior is shown (the
// server's ActivateEntity for place 0, given here as its bytes, since this
// server has no rules that spawn a player) the frame is read back, saved
// and checked for the default map's ground and buildings; the minimap baked
// at the join shows the ground and the roads from above.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// The minimap baked at the join: the whole map from above, saved at an
// eighth of its size.
void CheckMinimap(const ClManager& m) {
  ASSERT_TRUE(m.bakedMap.texture);
  const engine::Picture& full = m.bakedMap.texture->picture();
  ASSERT_EQ(full.width, ClManager::kMinimapSize);
  ASSERT_EQ(full.height, ClManager::kMinimapSize);
  EXPECT_GT(m.bakedMap.size.x, 100);
  EXPECT_EQ(m.bakedMap.center.y, 0);
  EXPECT_FALSE(m.bakedMapCamera.Get());
  engine::Picture small;
  small.width = small.height = full.width / 8;
  small.rgba.resize(static_cast<size_t>(small.width) * small.height * 4);
  int ground = 0, road = 0;
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      const uint8_t* px = full.rgba.data() + (static_cast<size_t>(y * 8) * full.width + x * 8) * 4;
      std::copy_n(px, 4, small.rgba.data() + (static_cast<size_t>(y) * small.width + x) * 4);
      int r = px[0], g = px[1], b = px[2];
      if (g > r + 20 && g > b + 20) ++ground;
      if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 35 && r < 110) ++road;
    }
  std::filesystem::create_directories(QW_TEST_OUTPUT);
  auto png = engine::EncodePng(small);
  ASSERT_TRUE(png);
  std::ofstream(std::filesystem::path(QW_TEST_OUTPUT) / "client_minimap.png", std::ios::binary)
      << *png;
  const int total = small.width * small.height;
  EXPECT_GT(ground, total / 10) << "the ground from above";
  EXPECT_GT(road, total / 100) << "the roads from above";
}

TEST(ClientWindow, JoinsTheServerAndDrawsTheDefaultMap) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  test::ClientFixture f({"-connect", "127.0.0.1:" + std::to_string(port)});
  std::string error;
  engine::WindowOptions options;
  options.width = 640;
  options.height = 400;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  ClManager& m = f.Start(std::move(window));
  ASSERT_TRUE(f.RunUntil([] { return ShManager::gameStarted; })) << server.Output();
  CheckMinimap(m);

  std::array<uint8_t, 8> show{static_cast<uint8_t>(ClPacket::ActivateEntity), 0, 0, 0, 0};
  ASSERT_TRUE(Buffers::Receive(std::span<const uint8_t>(show.data(), 5)));
  m.Dispatch();
  ASSERT_NE(SceneManager::Current(), nullptr);
  engine::Picture frame;
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "client_default_map.png", frame));

  EXPECT_GT(f.app->lastFrame().meshes, 50);
  // Shares of the picture: the grass-green ground and the grey-beige buildings.
  int ground = 0, building = 0;
  const int total = frame.width * frame.height;
  for (int i = 0; i < total; ++i) {
    int r = frame.rgba[i * 4], g = frame.rgba[i * 4 + 1], b = frame.rgba[i * 4 + 2];
    if (g > r + 20 && g > b + 20) ++ground;
    if (r > 90 && r >= g && g >= b && r - b > 8 && r - b < 50) ++building;
  }
  EXPECT_GT(ground, total / 10) << "the ground";
  EXPECT_GT(building, total / 200) << "the buildings";
  std::weak_ptr<engine::Texture> minimap = m.bakedMap.texture;
  f.app.reset();
  EXPECT_TRUE(minimap.expired()) << "the minimap goes with the manager";
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
