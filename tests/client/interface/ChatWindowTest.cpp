// Two real clients on the program's server with the player rules and a chat
// relay: alice in a real window under Xvfb with Mesa's software OpenGL,
// bob headless in a forked process of his own. Alice registers through the
// menu (its character choices fit the 960-pixel window) and turns to look
// at bob; bob types a local line and a global one. Alice sees bob's
// bubble over him, his name tag when she looks at him, and the global line
// under his display name in her chat history. A picture of each step goes to
// test-output/.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "client/ClPlayer.h"
#include "client/RichText.h"
#include "client/interface/ChatMenu.h"
#include "client/interface/FloatingTexts.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/TextPanel.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using engine::Vector3;

ShPlayer* PlayerNamed(const std::string& name) {
  for (ShPlayer* p : EntityCollections::Players())
    if (p->username == name && p->gameObject()->activeInHierarchy()) return p;
  return nullptr;
}

void Type(test::InterfaceFixture& f, bool local, const std::string& line) {
  if (local)
    f.ui().ShowChatLocalMenu();
  else
    f.ui().ShowChatGlobalMenu();
  if (auto* chat = f.Current<ChatMenu>()) {
    chat->submitInput->SetText(line);
    f.ui().canvas().Submit();
  }
}

// Bob, in a child of his own: once told to go (a byte on the pipe),
// registers; told again, says his two lines, and stays until he is ended.
int Bob(uint16_t port, const test::PipeEnd& alice) {
  char byte = 0;
  if (!alice.Wait(byte)) return 1;
  test::InterfaceFixture f;
  f.StartInterface();
  // The second byte: alice faces him.
  if (!test::JoinAndRegister(f, port, "bob") || !alice.Await(f, 'g')) return 1;
  Type(f, true, "see &eyou");
  Type(f, false, "hello alice");
  // He stays until alice's test ends it, however slowly she goes on.
  f.RunUntil([] { return false; }, test::kLongWait);
  return 0;
}

using test::TakePicture;

// Bright (text) and dark (backdrop over the sky) pixels in a box around a
// point.
std::pair<int, int> TextAround(const engine::Picture& p, engine::Vector2 at, int halfW, int halfH) {
  int bright = 0, dark = 0;
  for (int y = static_cast<int>(at.y) - halfH; y < static_cast<int>(at.y) + halfH; ++y)
    for (int x = static_cast<int>(at.x) - halfW; x < static_cast<int>(at.x) + halfW; ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* c =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) ++bright;
      if (c[0] < 100 && c[1] < 100 && c[2] < 110) ++dark;
    }
  return {bright, dark};
}

// Every shown element of the tree inside the window.
void ExpectInside(const ui::Element& e, float width, float height) {
  if (!e.active) return;
  const ui::Rect& r = e.rect();
  EXPECT_GE(r.x, 0) << e.name;
  EXPECT_GE(r.y, 0) << e.name;
  EXPECT_LE(r.x + r.width, width) << e.name;
  EXPECT_LE(r.y + r.height, height) << e.name;
  for (const auto& c : e.children()) ExpectInside(*c, width, height);
}

TEST(ChatWindow, BobsLinesReachAlicesWindowOverHimAndInHerHistory) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::GameServer server({std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so",
                           std::filesystem::path(QW_CHAT_PLUGIN_DIR) / "chatrules.so"});
  ASSERT_TRUE(server.Start()) << server.Output();

  // Bob's process first, before this one holds any client of its own; he
  // joins once alice is in.
  test::ChildClient bob([&](const test::PipeEnd& end) { return Bob(server.port, end); });
  ASSERT_TRUE(bob.started());

  test::WindowClient f;
  ASSERT_TRUE(f.opened()) << f.error;
  ClManager& m = *f.manager;
  ASSERT_TRUE(test::JoinServer(f, server.port)) << server.Output();

  // The character choices beside the credentials, all inside the window.
  f.Frames(3);
  TakePicture(f, "chat_1_register.png");
  ExpectInside(*f.Current<RegisterMenu>()->root, 960, 600);

  ASSERT_TRUE(test::RegisterAs(f, "alice")) << server.Output();
  // The fixture's rules greet the ready player with a dialog.
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() != nullptr; }));
  f.ui().CloseCurrentMenu(true);
  ShPlayer* alice = m.myPlayer.Get();
  ASSERT_TRUE(bob.end().Tell('g'));
  // Bob is looked up again after every frame: should his process go, his
  // player goes from her world and an old pointer would dangle.
  auto bobHere = [] { return PlayerNamed("bob"); };
  ASSERT_TRUE(f.RunUntil([&] { return bobHere() != nullptr; }, test::kLongWait)) << server.Output();

  // Alice turns to face bob; then he speaks.
  f.RunUntil([] { return false; }, 1s);
  for (int i = 0; i < 10; ++i) {
    // Her view turned as the look input turns it, toward him.
    const Vector3 ahead = alice->ViewT()->forward();
    ASSERT_NE(bobHere(), nullptr) << "bob left";
    const Vector3 to = bobHere()->GetPosition() - alice->GetPosition();
    const float yaw = std::remainder(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z),
                                     2 * std::numbers::pi_v<float>);
    alice->Orient(yaw * 180 / std::numbers::pi_v<float>, 0);
    f.RunUntil([] { return false; }, 50ms);
  }
  // They share a spawn point: when he stands too close for his bubble to
  // fit in her view, she steps back from him first.
  {
    engine::InputState* before = ClManager::platform().input;
    engine::InputState keys;
    ClManager::platform().input = &keys;
    const InputButton& back = m.buttonInput[static_cast<size_t>(InputType::Backward)];
    auto apart = [&] {
      ShPlayer* b = bobHere();
      return b ? (b->GetPosition() - alice->GetPosition()).Magnitude() : 0.0f;
    };
    if (apart() < 3) {
      // The move keys are the game's only while no menu holds the pointer: a
      // late greeting from the rules, and bob's action menu that her look at
      // him opened, are closed first.
      ASSERT_TRUE(f.RunUntil([&] {
        if (f.ui().currentMenu.Get()) f.ui().CloseCurrentMenu(true);
        if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
        SceneManager* sm = SceneManager::Current();
        return sm && !sm->ClientCursor();
      })) << "the pointer stayed with the interface: menu "
          << f.ui().MenuOpen() << ", action menu " << f.ui().ActionMenuOpen() << ", text panel "
          << (f.ui().currentPanel.Get() != nullptr) << ", panel " << f.ui().PanelOpen()
          << ", loading "
          << (SceneManager::Current() && SceneManager::Current()->loadingWindowOpen());
      keys.SetKey(static_cast<engine::Key>(back.button), true);
      f.RunUntil([&] { return !bobHere() || apart() >= 3.5f; });
      keys.SetKey(static_cast<engine::Key>(back.button), false);
      f.Frames(2);
    }
    ClManager::platform().input = before;
    ASSERT_NE(bobHere(), nullptr) << "bob left";
    EXPECT_GE(apart(), 3) << "she stands back from him";
  }
  ASSERT_TRUE(bob.end().Tell('g'));
  auto bobCl = [&]() -> ClPlayer* {
    ShPlayer* b = bobHere();
    return b ? dynamic_cast<ClPlayer*>(b->clPlayer) : nullptr;
  };
  ASSERT_NE(bobCl(), nullptr);
  auto heard = [&] {
    for (const std::string& line : m.chatHistory)
      if (VisibleText(line) == "~bob: hello alice") return true;  // his display name
    return false;
  };
  ASSERT_TRUE(f.RunUntil([&] { return heard() && bobCl() && bobCl()->MessageShown(); }))
      << "alice at " << alice->GetPosition().z << (bobHere() ? "" : ", bob gone") << "\n"
      << server.Output();
  EXPECT_EQ(bobCl()->MessageText(), "see &eyou");

  // They may stand a pace apart, so she also looks up to his head and the bubble over it.
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(bobCl(), nullptr) << "bob left";
    const Vector3 ahead = alice->ViewT()->forward();
    const Vector3 to = bobCl()->messageObject->transform()->position() - Vector3{0, 0.8f, 0} -
                       alice->ViewT()->position();
    const float yaw = std::remainder(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z),
                                     2 * std::numbers::pi_v<float>);
    const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) -
                        std::atan2(ahead.y, std::hypot(ahead.x, ahead.z));
    alice->Orient(yaw * 180 / std::numbers::pi_v<float>, pitch * 180 / std::numbers::pi_v<float>);
    f.RunUntil([] { return false; }, 50ms);
  }
  // Her look at bob may have opened his action menu over the middle of her
  // view; it goes before the picture.
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  f.Frames(3);
  const engine::Picture world = TakePicture(f, "chat_2_bubble_and_name.png");
  const engine::Camera* view = f.ui().ViewCamera();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(bobCl(), nullptr) << "bob left";
  {
    const auto at = ScreenPoint(*view, bobCl()->messageObject->transform()->position(), 960, 600);
    ASSERT_TRUE(at) << "the bubble in view";
    const auto [bright, dark] = TextAround(world, *at, 40, 8);
    // The white "see" (the yellow "you" is not counted) in the smoothed
    // interface font.
    EXPECT_GT(bright, 25) << "the bubble's letters at " << at->x << ", " << at->y;
    EXPECT_GT(dark, 300) << "the bubble's backdrop";
  }

  // She looks at his head: his name tag shows over him.
  auto aim = [&](Vector3 target) {
    const Vector3 ahead = alice->ViewT()->forward();
    const Vector3 to = target - alice->ViewT()->position();
    const float yaw = std::remainder(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z),
                                     2 * std::numbers::pi_v<float>);
    const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) -
                        std::atan2(ahead.y, std::hypot(ahead.x, ahead.z));
    alice->Orient(yaw * 180 / std::numbers::pi_v<float>, pitch * 180 / std::numbers::pi_v<float>);
  };
  ASSERT_TRUE(f.RunUntil(
      [&] {
        if (!bobCl()) return false;
        aim(bobHere()->ViewT()->position() + Vector3{0, 0.1f, 0});
        return bobCl()->NameShown();
      },
      10s))
      << "alice never looked at bob";
  EXPECT_EQ(bobCl()->NameText(), "~bob") << "the fixture's display name";
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  f.Frames(2);
  const engine::Picture named = TakePicture(f, "chat_3_name.png");
  {
    const engine::Camera* eyes = f.ui().ViewCamera();
    ASSERT_NE(eyes, nullptr);
    ASSERT_NE(bobCl(), nullptr) << "bob left";
    const auto at = ScreenPoint(*eyes, bobCl()->nameObject->transform()->position(), 960, 600);
    ASSERT_TRUE(at) << "the name tag in view";
    const auto [bright, dark] = TextAround(named, *at, 20, 6);
    EXPECT_GT(bright, 15) << "the name's letters at " << at->x << ", " << at->y;
    EXPECT_GT(dark, 100) << "the name's backdrop";
  }

  f.ui().ShowChatHistoryMenu();
  auto* history = f.Current<ChatHistoryMenu>();
  ASSERT_NE(history, nullptr);
  EXPECT_NE(history->infoText->VisibleText().find("~bob: hello alice\n"), std::string::npos);
  f.Frames(3);
  const engine::Picture shown = TakePicture(f, "chat_4_history.png");
  const ui::Rect& r = history->infoText->rect();
  const auto [bright, dark] =
      TextAround(shown, {r.x + r.width / 2, r.y + r.height / 2}, static_cast<int>(r.width / 2),
                 static_cast<int>(r.height / 2));
  EXPECT_GT(bright, 100) << "the history's lines";

  f.app.reset();
  server.Stop();
}

}  // namespace
}  // namespace qw
