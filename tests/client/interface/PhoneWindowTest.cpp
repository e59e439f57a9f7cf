// A real client on the program's server with the player rules and a
// fixture that grants every request to hold an item, in a real window
// under Xvfb with Mesa's software OpenGL: the newcomer carries the shipped
// phone, takes it up with the phone key, uses it with the fire button (real
// input events) and sees its apps and its deposit screen; the player list
// shows her own row in yellow. Pictures of each step go to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "client/interface/AdminMenus.h"
#include "client/interface/PhoneMenus.h"
#include "client/interface/RegisterMenu.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void Key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

void MouseButton(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = 480;
  e.button.y = 320;
  Push(e);
}

// Pixels of the picture inside the rectangle that are near the colour.
int Near(const engine::Picture& p, const ui::Rect& r, ui::Color c) {
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* px =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      auto close = [](uint8_t v, float f) { return std::abs(v - f * 255) < 40; };
      if (close(px[0], c.r) && close(px[1], c.g) && close(px[2], c.b)) ++count;
    }
  return count;
}

TEST(PhoneWindow, TheShippedPhoneTakenUpWithItsKeyShowsItsAppsAndThePlayerListHerRow) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  server.AddPlugin(std::filesystem::path(QW_CHAT_PLUGIN_DIR) / "phonerules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  test::InterfaceFixture f;
  std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                             f.dir.path / "translations.json");
  std::string error;
  engine::WindowOptions options;
  options.width = 960;
  options.height = 640;
  auto window = engine::OpenWindow(options, error);
  ASSERT_TRUE(window) << error;
  f.manager = &f.Start(std::move(window));
  ClManager& m = *f.manager;
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; }, test::kLongWait))
      << server.Output();
  RegisterMenu* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  reg->usernameField->SetText("alice");
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  ASSERT_TRUE(f.RunUntil(
      [&] { return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy(); }, test::kLongWait))
      << server.Output();
  ShPlayer* me = m.myPlayer.Get();
  ASSERT_TRUE(f.RunUntil([&] { return me->GetCachedItem("ShPhone") != nullptr; }))
      << "the newcomer's phone is known to her client";

  // The game's keys are read only while no menu holds the pointer.
  auto free = [&] {
    if (f.ui().currentMenu.Get() && !f.Current<AppsMenu>()) f.ui().CloseCurrentMenu(true);
    if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
    SceneManager* sm = SceneManager::Current();
    return sm && !sm->ClientCursor();
  };
  ASSERT_TRUE(f.RunUntil(free));
  const InputButton& phoneKey = m.buttonInput[static_cast<size_t>(InputType::Phone)];
  ASSERT_EQ(phoneKey.button, static_cast<int>(engine::Key::P)) << "the phone key is P";
  auto holdsPhone = [&] {
    const ShEquipable* held = me->curEquipable.Get();
    return held && held->gameObject()->name() == "SmartPhone1";
  };
  // P tapped every few frames until she holds it (a late greeting may take
  // the pointer for a while).
  int tick = 0;
  ASSERT_TRUE(f.RunUntil([&] {
    if (free() && ++tick % 4 == 1) {
      Key(SDL_SCANCODE_P, true);
      Key(SDL_SCANCODE_P, false);
    }
    return holdsPhone();
  })) << "holding "
      << (me->curEquipable ? me->curEquipable->gameObject()->name() : "nothing") << "\n"
      << server.Output();

  // Using the held phone (the fire button, held down) asks for its apps.
  const InputButton& fire = m.buttonInput[static_cast<size_t>(InputType::Fire)];
  ASSERT_TRUE(fire.mouse && fire.button == 1) << "fire is the left button";
  bool pressed = false;
  ASSERT_TRUE(f.RunUntil([&] {
    if (f.Current<AppsMenu>()) return true;
    if (!pressed && free()) {
      MouseButton(true);
      pressed = true;
    }
    return false;
  })) << server.Output();
  MouseButton(false);
  auto* apps = f.Current<AppsMenu>();
  std::vector<std::string> names;
  for (auto& h : apps->buttonList)
    if (auto* b = dynamic_cast<ClAppButton*>(h.Get())) names.push_back(b->appLabel->text());
  EXPECT_EQ(names, (std::vector<std::string>{"Contacts", "Blocked", "Calls", "Inbox", "Services",
                                             "Deposit", "Withdraw"}));
  EXPECT_FALSE(apps->timeText->text().empty()) << "the server's clock";
  f.Frames(3);
  engine::Picture frame;
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "phone_1_apps.png", frame));
  // The phone's dark frame and the contacts app's blue picture are drawn.
  EXPECT_GT(Near(frame, apps->frame->rect(), {0.05f, 0.06f, 0.08f, 1}), 20000);
  auto* contacts = dynamic_cast<ClAppButton*>(apps->buttonList[0].Get());
  EXPECT_GT(Near(frame, contacts->appImage->rect(), {0.2f, 0.6f, 0.95f, 1}), 600);

  // The banking app answers with the balance and the cash carried.
  contacts = nullptr;
  dynamic_cast<ClAppButton*>(apps->buttonList[5].Get())->OpenApp();
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<AppBankingMenu>() != nullptr; }))
      << server.Output();
  auto* bank = f.Current<AppBankingMenu>();
  EXPECT_EQ(bank->bankBalanceText->text().substr(0, 1), "$");
  EXPECT_EQ(bank->cashBalanceText->text(), "$" + std::to_string(me->MyMoneyCount()));
  f.Frames(3);
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "phone_2_deposit.png", frame));

  f.ui().ShowPlayerList();
  auto* list = f.Current<PlayersMenu>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->buttonList.size(), 1u);
  auto* row = dynamic_cast<ClPlayerButton*>(list->buttonList[0].Get());
  EXPECT_EQ(row->nameLabel->text(), me->displayName);
  f.Frames(3);
  ASSERT_TRUE(test::SaveNoonFrame(*f.app, "phone_3_players.png", frame));
  EXPECT_GT(Near(frame, row->nameLabel->rect(), kOwnRowColor), 20) << "her name in yellow";
}

}  // namespace
}  // namespace qw
