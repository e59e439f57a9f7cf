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
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

void Key(SDL_Scancode code, bool down) { test::KeyEvent(code, down); }

void MouseButton(bool down) { test::MouseButton({480, 320}, down); }

// Pixels of the picture inside the rectangle that are near the colour.
int Near(const engine::Picture& p, const ui::Rect& r, ui::Color c) {
  return test::NearColour(p, r, static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                          static_cast<int>(c.b * 255));
}

TEST(PhoneWindow, TheShippedPhoneTakenUpWithItsKeyShowsItsAppsAndThePlayerListHerRow) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::GameServer server({std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so",
                           std::filesystem::path(QW_CHAT_PLUGIN_DIR) / "phonerules.so"});
  ASSERT_TRUE(server.Start()) << server.Output();

  test::WindowClient f(960, 640);
  ASSERT_TRUE(f.opened()) << f.error;
  ClManager& m = *f.manager;
  ASSERT_TRUE(test::JoinAndRegister(f, server.port, "alice")) << server.Output();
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
