// The interface in a real window under Xvfb with Mesa's software OpenGL:
// the client starts at the main menu, opens the server browser against a
// fake list on loopback that names a real server started from the program,
// joins it through the server button's action menu, reaches the
// registration menu and logs in, and the server's answer (a fixture
// plugin's refusal) comes back. A picture of each step goes to
// test-output/ and each is checked for the interface drawn over the world.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "client/interface/ActionMenu.h"
#include "client/interface/FloatingTexts.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/InterfaceMesh.h"
#include "client/interface/MainCamera.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/ServersMenu.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "engine/render/Camera.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "tests/client/interface/FakeServerList.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// Saves the frame just drawn and counts its bright text pixels, its dark
// panel pixels and its distinct colours: a black or garbled window has
// not all three.
struct Shot {
  int bright = 0, panel = 0, colours = 0, total = 0, ground = 0, body = 0, building = 0;
};

Shot TakePicture(test::InterfaceFixture& f, const std::string& name) {
  engine::Picture frame;
  EXPECT_TRUE(test::SaveNoonFrame(*f.app, name, frame));
  Shot s;
  std::set<uint32_t> seen;
  for (int i = 0; i < frame.width * frame.height; ++i) {
    const uint8_t* p = &frame.rgba[static_cast<size_t>(i) * 4];
    if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++s.bright;
    if (p[0] < 45 && p[1] < 50 && p[2] < 65 && p[2] > p[0]) ++s.panel;
    if (p[1] > p[0] + 20 && p[1] > p[2] + 20) ++s.ground;  // the grass-green ground
    if (p[2] > p[0] + 60 && p[2] > p[1] + 25) ++s.body;    // a citizen's blue
    if (p[0] > 90 && p[0] >= p[1] && p[1] >= p[2] && p[0] - p[2] > 8 && p[0] - p[2] < 50)
      ++s.building;  // grey-beige walls
    seen.insert(static_cast<uint32_t>(p[0] >> 3) << 10 | static_cast<uint32_t>(p[1] >> 3) << 5 |
                static_cast<uint32_t>(p[2] >> 3));
  }
  s.colours = static_cast<int>(seen.size());
  s.total = frame.width * frame.height;
  return s;
}

// The frame as it is drawn, saved.
engine::Picture TakePreviewPicture(test::InterfaceFixture& f, const std::string& name) {
  engine::Picture frame;
  EXPECT_TRUE(test::SaveNoonFrame(*f.app, name, frame));
  return frame;
}

// Pixels of a citizen's deep blue (not the paler sky) in a box around a
// point of the picture (rows from the top).
int CitizenBlue(const engine::Picture& p, engine::Vector2 at, int halfW, int halfH) {
  int n = 0;
  for (int y = static_cast<int>(at.y) - halfH; y < static_cast<int>(at.y) + halfH; ++y)
    for (int x = static_cast<int>(at.x) - halfW; x < static_cast<int>(at.x) + halfW; ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* c =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (c[0] < 100 && c[2] > c[0] + 70 && c[2] > c[1] + 40) ++n;
    }
  return n;
}

void ExpectInterfaceDrawn(const Shot& s, const std::string& step) {
  EXPECT_GT(s.bright, 400) << step << ": the menu's text";
  EXPECT_GT(s.panel, s.total / 40) << step << ": the menu's panel";
  EXPECT_LT(s.panel, s.total * 9 / 10) << step << ": not a black window";
  EXPECT_GT(s.colours, 8) << step << ": more than a blank window";
}

// The program's server on loopback with one fixture plugin.
std::string ServerSettings(uint16_t port) {
  return R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})";
}
// The client with its interface in a 960 x 600 window, at the main menu.
bool OpenClient(test::InterfaceFixture& f) {
  std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                             f.dir.path / "translations.json");
  std::string error;
  engine::WindowOptions options;
  options.width = 960;
  options.height = 600;
  auto window = engine::OpenWindow(options, error);
  EXPECT_TRUE(window) << error;
  if (!window) return false;
  f.manager = &f.Start(std::move(window));
  return true;
}

TEST(InterfaceWindow, FromTheMainMenuThroughTheBrowserToTheRegistrationAnswer) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(ServerSettings(port));
  server.AddPlugin(std::filesystem::path(QW_JOIN_PLUGIN_DIR) / "joinrules.so");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  test::FakeServerList web;
  ServerData listed = test::Server("&bLoopback &fServer", "127.0.0.1", port);
  web.SetList(
      test::FakeServerList::ListOf({listed, test::Server("Elsewhere", "127.0.0.2", 9, "0.0.1")}));

  test::InterfaceFixture f;
  ASSERT_TRUE(OpenClient(f));
  ASSERT_NE(f.Current<MainMenu>(), nullptr);
  f.Frames(3);
  ExpectInterfaceDrawn(TakePicture(f, "menus_1_main.png"), "main menu");

  web.Use(*ShManager::Current());
  auto* online = f.Current<MainMenu>()->root->Find<ui::Button>("Panel/Online");
  ASSERT_NE(online, nullptr);
  online->Click();
  auto* browser = f.Current<ServersMenu>();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(f.RunUntil([&] { return browser->Buttons().size() == 1; })) << server.Output();
  ClServerButton* row = browser->Buttons()[0];
  EXPECT_EQ(row->serverNameLabel->VisibleText(), "Loopback Server");
  // The probe to the server's own port came back.
  EXPECT_NE(row->pingLabel->text(), "");
  ExpectInterfaceDrawn(TakePicture(f, "menus_2_browser.png"), "server browser");

  row->button->Click();
  ActionMenu* actions = f.ui().currentActionMenu.Get();
  ASSERT_NE(actions, nullptr);
  TakePicture(f, "menus_3_actions.png");
  auto* join = static_cast<ui::Button*>(f.ui().currentActionMenu->containerT->children()[0].get());
  EXPECT_EQ(join->text, "Join");
  join->Click();
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  EXPECT_EQ(f.manager->persistentSettings.history,
            (std::vector<ServerAddress>{{"127.0.0.1", port}}));
  f.Frames(3);
  ExpectInterfaceDrawn(TakePicture(f, "menus_4_register.png"), "registration menu");

  RegisterMenu* reg = f.Current<RegisterMenu>();
  reg->OpenLoginMenu();
  reg->usernameField->SetText("alice");
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  EXPECT_FALSE(reg->goButton->interactable);
  ASSERT_TRUE(f.RunUntil([&] { return f.manager->gameMessage.starts_with("login alice"); }))
      << server.Output();
  EXPECT_TRUE(reg->goButton->interactable);
  f.Frames(3);
  ExpectInterfaceDrawn(TakePicture(f, "menus_5_login_answer.png"), "the server's answer");

  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

// With rules that admit a registration through the menu, the server spawns
// the player and streams the world, and the client stays connected through
// it (it shows the world once it reads its own player).
TEST(InterfaceWindow, ARegistrationFromTheMenuSpawnsThePlayer) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(ServerSettings(port));
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  test::InterfaceFixture f;
  ASSERT_TRUE(OpenClient(f));
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  RegisterMenu* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  // The chosen skin turns beside the choices, seen through the main camera.
  f.Frames(3);
  ASSERT_NE(reg->playerModel.Get(), nullptr);
  ASSERT_EQ(f.ui().ViewCamera(), f.ui().mainCamera()->worldCamera.Get());
  const engine::Picture preview = TakePreviewPicture(f, "menus_6_preview.png");
  {
    const engine::Vector3 middle =
        reg->playerModel->MainT()->position() + engine::Vector3{0, 0.9f, 0};
    const auto at = ScreenPoint(*f.ui().ViewCamera(), middle, 960, 600);
    ASSERT_TRUE(at) << "the preview in view";
    EXPECT_LT(at->x, 330) << "left of the credentials";
    EXPECT_GT(CitizenBlue(preview, *at, 30, 60), 400)
        << "the citizen's blue body at " << at->x << ", " << at->y;
  }
  reg->usernameField->SetText("carol");
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  ASSERT_TRUE(f.RunUntil([&] {
    return server.Output().find("[SVR] carol connected") != std::string::npos;
  })) << server.Output();
  // The client takes its player over and draws the world through the main
  // camera at its eyes.
  ASSERT_TRUE(f.RunUntil([&] {
    return f.manager->myPlayer && f.ui().ViewCamera() && f.ui().mainCamera()->target;
  })) << server.Output();
  ShPlayer* me = f.manager->myPlayer.Get();
  EXPECT_EQ(f.manager->myID, me->ID);
  EXPECT_EQ(me->username, "carol");
  EXPECT_EQ(f.ui().mainCamera()->target.Get(), me);
  ASSERT_TRUE(f.RunUntil([&] { return me->gameObject()->activeInHierarchy(); }));
  f.Frames(30);
  EXPECT_TRUE(f.manager->connected());
  EXPECT_EQ(f.Current<RegisterMenu>(), nullptr) << "the registration screen is gone";
  // The fixture's rules greet the ready player with a dialog; the view is
  // pictured without it.
  f.ui().CloseCurrentMenu(true);
  f.Frames(3);
  const Shot view = TakePicture(f, "menus_7_spawned.png");
  const engine::Vector3 eye = f.ui().mainCamera()->worldCameraT->position();
  const engine::Vector3 head = (me->originT ? me->originT : me->ViewT())->position();
  EXPECT_LT((eye - head).Magnitude(), 0.01f) << "seen from the player's eyes";
  EXPECT_GT(view.ground, view.total / 40) << "the ground";
  EXPECT_GT(view.building, view.total / 20) << "the buildings";
  // In first person the held item is on its own layer, drawn over the world.
  ASSERT_TRUE(me->curEquipable.Get());
  EXPECT_EQ(me->curEquipable->gameObject()->layer(), LayerIndex::playerFP);
  ASSERT_TRUE(f.ui().OverlayCamera());
  EXPECT_EQ(f.ui().OverlayCamera()->cullingMask, MaskIndex::firstPerson);
  EXPECT_EQ(f.ui().ViewCamera()->cullingMask & MaskIndex::firstPerson, 0);
  // Behind the player, its body in view.
  f.ui().CycleCamera();
  f.Frames(30);
  EXPECT_EQ(f.ui().OverlayCamera(), nullptr) << "no overlay outside first person";
  EXPECT_EQ(f.ui().ViewCamera()->cullingMask, ~MaskIndex::map);
  const Shot behind = TakePicture(f, "menus_8_behind_player.png");
  EXPECT_GT(behind.body, behind.total / 400) << "the player's blue body";
  EXPECT_GT(behind.ground, behind.total / 40) << "the ground";
  // A hit from the view's right: the red marker right of the centre.
  const engine::Vector3 right = f.ui().mainCamera()->worldCameraT->right();
  f.Frames(1);
  f.manager->StartDamageMarker(std::atan2(right.z, right.x));
  const engine::Picture hit = TakePreviewPicture(f, "menus_9_hit_marker.png");
  const QuadGraphic* bar = nullptr;
  for (engine::Transform* t : SceneManager::Current()->uiRect->transform()->children())
    if (t->gameObject()->activeSelf())
      if (const auto* q = t->gameObject()->GetComponent<QuadGraphic>()) bar = q;
  ASSERT_NE(bar, nullptr) << "the marker is still shown";
  int red = 0, redLeft = 0;
  for (int y = 290; y < 310; ++y)
    for (int x = 700; x < 860; ++x) {
      const uint8_t* c = &hit.rgba[(static_cast<size_t>(y) * 960 + static_cast<size_t>(x)) * 4];
      const uint8_t* l =
          &hit.rgba[(static_cast<size_t>(y) * 960 + static_cast<size_t>(960 - x)) * 4];
      if (c[0] > c[1] + 30 && c[0] > c[2] + 30) ++red;
      if (l[0] > l[1] + 30 && l[0] > l[2] + 30) ++redLeft;
    }
  EXPECT_GT(red, static_cast<int>(bar->extents.x * 2 * 20 * 0.7f)) << "the marker's bar";
  EXPECT_LT(redLeft, 100) << "nothing on the other side";
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
