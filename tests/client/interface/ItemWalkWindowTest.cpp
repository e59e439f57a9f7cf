// Two real clients on the program's server with the item rules (a pistol,
// three soups and 500 in money each; holding is granted on request; a
// "Crack" self action), each in a real window under Xvfb with Mesa's
// software OpenGL and driven by SDL events: alice in this process, bob in a
// forked child. Alice opens her own action menu with the use button, takes
// the equipment menu from it and equips her pistol from its row. The two
// face each other and ask to trade from each other's action menu; alice
// offers a soup, bob types an amount of money; alice locks her offer, bob
// confirms, alice confirms, and the soup and the money change hands. Then
// alice cracks a lock from her own action menu: the start overlay, five
// guesses on the board at most, and the end's title. A picture of each
// step (both windows) goes to test-output/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "client/RichText.h"
#include "client/interface/Hud.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "client/interface/inventory/MinigameMenus.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "tests/client/interface/ItemRows.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using engine::Vector3;

const int32_t kPistol = Util::GetPrefabIndex("Pistol");
const int32_t kSoup = Util::GetPrefabIndex("Soup");
const int32_t kMoney = Util::GetPrefabIndex("Money");
constexpr int kPaid = 120;

ShPlayer* PlayerNamed(const std::string& name) {
  for (ShPlayer* p : EntityCollections::Players())
    if (p->username == name && p->gameObject()->activeInHierarchy()) return p;
  return nullptr;
}

// Turns the player's view toward a point, as the look input turns it.
void Aim(ShPlayer& me, Vector3 target) {
  const Vector3 ahead = me.ViewT()->forward();
  const Vector3 to = target - me.ViewT()->position();
  const float yaw = std::remainder(std::atan2(to.x, to.z) - std::atan2(ahead.x, ahead.z),
                                   2 * std::numbers::pi_v<float>);
  const float pitch =
      std::atan2(to.y, std::hypot(to.x, to.z)) - std::atan2(ahead.y, std::hypot(ahead.x, ahead.z));
  me.Orient(yaw * 180 / std::numbers::pi_v<float>, pitch * 180 / std::numbers::pi_v<float>);
}

// Whether the game has the pointer (no menu, action menu or panel holds
// it); closes what the server opened uninvited, and takes the focus back
// from the other client's window.
bool Free(test::InterfaceFixture& f) {
  if (f.ui().currentMenu.Get()) f.ui().CloseCurrentMenu(true);
  SceneManager* sm = SceneManager::Current();
  if (sm && sm->ClientCursor() && !f.ui().PointerWanted()) test::FocusGained();
  return sm && !sm->ClientCursor();
}

// The own action menu: the view up to the sky, then the use button
// (pressed every few frames until its entry shows).
::testing::AssertionResult OwnAction(test::InterfaceFixture& f, const std::string& label) {
  ShPlayer* me = f.manager->myPlayer.Get();
  if (!me) return ::testing::AssertionFailure() << "no own player";
  const InputButton& use = f.manager->buttonInput[static_cast<size_t>(InputType::Use1)];
  if (!use.mouse) return ::testing::AssertionFailure() << "the use binding is a key";
  int tick = 0;
  return f.RunUntil(
             [&] {
               if (test::ActionEntry(f, label) && f.ui().PointerWanted()) return true;
               if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
               if (Free(f) && ++tick % 4 == 1) {
                 Aim(*me, me->ViewT()->position() + Vector3{0, 10, 0.3f});
                 test::MouseButton({480, 300}, true, test::SdlButton(use.button));
                 test::MouseButton({480, 300}, false, test::SdlButton(use.button));
               }
               return false;
             },
             60s)
         << " for the own action " << label;
}

// The other player's action menu and its entry clicked. A menu opened by
// looking leaves the pointer to the game, so he is looked at and the use
// button asks for the menu that takes the pointer.
::testing::AssertionResult ActOn(test::InterfaceFixture& f, const std::string& name,
                                 const std::string& label) {
  ShPlayer* me = f.manager->myPlayer.Get();
  if (!me) return ::testing::AssertionFailure() << "no own player";
  const InputButton& use = f.manager->buttonInput[static_cast<size_t>(InputType::Use1)];
  if (!use.mouse) return ::testing::AssertionFailure() << "the use binding is a key";
  int tick = 0;
  if (auto seen = f.RunUntil(
          [&] {
            if (test::ActionEntry(f, label) && f.ui().PointerWanted()) return true;
            ShPlayer* other = PlayerNamed(name);
            if (!other) return false;
            if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
            if (f.ui().currentMenu.Get()) f.ui().CloseCurrentMenu(true);
            Aim(*me, other->ViewT()->position() - Vector3{0, 0.3f, 0});
            if (Free(f) && ++tick % 4 == 1) {
              test::MouseButton({480, 300}, true, test::SdlButton(use.button));
              test::MouseButton({480, 300}, false, test::SdlButton(use.button));
            }
            return false;
          },
          60s);
      !seen)
    return seen << " for " << label << " on " << name;
  return test::ClickEntry(f, label);
}

// Bob's side, in his own process and window. Told 't', asks alice to
// trade; told 'o', offers kPaid in money by the amount window; told 'f'
// (alice locked), confirms; answers each step with its letter, and 'd'
// once her soup is his. '!' and a line on stderr say where he failed.
int Bob(uint16_t port, const test::PipeEnd& alice) {
  auto fail = [&](const char* where, const ::testing::AssertionResult& why) {
    std::fprintf(stderr, "bob: %s: %s\n", where, why.message());
    alice.Tell('!');
    return 1;
  };
  test::WindowClient f;
  if (!f.opened()) return fail("window", ::testing::AssertionFailure() << f.error);
  if (auto in = test::JoinAndRegister(f, port, "bob"); !in) return fail("join", in);
  ShPlayer* me = f.manager->myPlayer.Get();
  if (auto got = f.RunUntil([&] { return me->MyItemCount(kSoup) == 3; }); !got)
    return fail("items", got);
  const int money = me->MyMoneyCount();
  alice.Tell('r');

  if (auto told = alice.Await(f, 't'); !told) return fail("told to trade", told);
  if (auto asked = ActOn(f, "alice", "Trade"); !asked) return fail("trade", asked);
  if (auto open = f.RunUntil([&] { return f.Current<TradeMenu>() != nullptr; }); !open)
    return fail("trade menu", open);
  TradeMenu* trade = f.Current<TradeMenu>();
  alice.Tell('t');

  if (auto told = alice.Await(f, 'o'); !told) return fail("told to offer", told);
  f.Frames(3);
  if (auto picked =
          test::PickItem(f, *trade, trade->myInventory.myInventoryPanel, kMoney, "Give X");
      !picked)
    return fail("give x", picked);
  if (auto shown = f.RunUntil([&] { return trade->currentAmountPanel.Get() != nullptr; }); !shown)
    return fail("amount window", shown);
  AmountPanel* amount = trade->currentAmountPanel.Get();
  test::ClickOn(f, *amount->inputField);
  test::TextEvent(std::to_string(kPaid).c_str());
  f.Frames(3);
  test::ClickOn(f, *amount->okayButton);
  if (auto offered = f.RunUntil([&] { return me->TradeItemCount(kMoney) == kPaid; }); !offered)
    return fail("money offered", offered);
  if (auto shown = f.RunUntil([&] {
        return test::ItemRow(*trade, trade->myTradePanel, kMoney) &&
               test::ItemRow(*trade, trade->contentPanel, kSoup);
      });
      !shown)
    return fail("both offers shown", shown);
  alice.Tell('o');

  if (auto told = alice.Await(f, 'f'); !told) return fail("told alice locked", told);
  if (auto unlocked = f.RunUntil([&] { return trade->confirmButton->text == "Confirm"; });
      !unlocked)
    return fail("confirm offered", unlocked);
  test::TakePicture(f, "items_bob_1_confirm.png");
  test::ClickOn(f, *trade->confirmButton);
  if (auto waiting = f.RunUntil([&] { return trade->confirmButton->text == "Waiting.."; });
      !waiting)
    return fail("waiting", waiting);
  test::TakePicture(f, "items_bob_2_waiting.png");
  alice.Tell('c');
  trade = nullptr;

  if (auto arrived = f.RunUntil([&] {
        return me->MyItemCount(kSoup) == 4 && me->MyMoneyCount() == money - kPaid &&
               f.Current<TradeMenu>() == nullptr;
      });
      !arrived)
    return fail("soup arrived", arrived);
  test::TakePicture(f, "items_bob_3_done.png");
  alice.Tell('d');
  // He stays until the test ends him, however slowly it goes on.
  f.RunUntil([] { return false; }, test::kLongWait);
  return 0;
}

TEST(ItemWalkWindow, AlicesPistolEquippedASoupTradedForMoneyAndALockCrackedWithTheMouse) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::GameServer server({std::filesystem::path(QW_ITEM_PLUGIN_DIR) / "itemrules.so"});
  ASSERT_TRUE(server.Start()) << server.Output();

  // Bob's process before this one holds any client of its own.
  test::ChildClient bob([&](const test::PipeEnd& end) { return Bob(server.port, end); });
  ASSERT_TRUE(bob.started());
  const test::PipeEnd& toBob = bob.end();

  test::WindowClient f;
  ASSERT_TRUE(f.opened()) << f.error;
  ASSERT_TRUE(test::JoinAndRegister(f, server.port, "alice")) << server.Output();
  ClManager& m = *f.manager;
  ShPlayer* alice = m.myPlayer.Get();
  ASSERT_TRUE(f.RunUntil([&] {
    return alice->MyItemCount(kPistol) == 1 && alice->MyItemCount(kSoup) == 3;
  })) << server.Output();
  const int money = alice->MyMoneyCount();
  ASSERT_GE(money, 500);

  // Her own actions offer the equipment menu; its pistol row equips it.
  ASSERT_TRUE(OwnAction(f, "Equipment"));
  test::TakePicture(f, "items_1_own_actions.png");
  ASSERT_TRUE(test::ClickEntry(f, "Equipment"));
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<EquipmentMenu>() != nullptr; }));
  EquipmentMenu* eq = f.Current<EquipmentMenu>();
  f.Frames(3);
  ClItemButton* pistolRow = test::ItemRow(*eq, eq->myInventory.myInventoryPanel, kPistol);
  ASSERT_TRUE(pistolRow);
  test::ClickOn(f, *pistolRow->button);
  ASSERT_TRUE(f.RunUntil([&] { return test::ActionEntry(f, "Equip") != nullptr; }, 20s));
  {
    const engine::Picture shown = test::TakePicture(f, "items_2_equipment.png");
    EXPECT_GT(
        test::CountPixels(shown, eq->mainRect->rect(),
                          [](const uint8_t* c) { return c[0] < 40 && c[1] < 45 && c[2] < 55; }),
        20000)
        << "the equipment pane is drawn";
  }
  ASSERT_TRUE(test::ClickEntry(f, "Equip"));
  auto holdsPistol = [&] {
    const ShEquipable* held = alice->curEquipable.Get();
    return held && held->index == kPistol;
  };
  ASSERT_TRUE(f.RunUntil(holdsPistol)) << server.Output();
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  test::ClickOn(f, *eq->root->Find("Main/Close"));
  eq = nullptr;
  EXPECT_FALSE(f.Current<EquipmentMenu>());
  EXPECT_TRUE(holdsPistol()) << "she still holds it with the menu closed";
  // Level again, the pistol in her hand and its clip on the display.
  {
    const Vector3 ahead = alice->ViewT()->forward();
    Aim(*alice, alice->ViewT()->position() + Vector3{ahead.x, 0, ahead.z} * 10);
  }
  ASSERT_TRUE(f.ui().hud);
  EXPECT_EQ(f.ui().hud->ammo->text(), "0/0") << "an empty pistol";
  f.Frames(3);
  test::TakePicture(f, "items_3_equipped.png");

  // The trade: she asks first, bob answers her request with his.
  ASSERT_TRUE(toBob.Await(f, 'r')) << server.Output();
  ASSERT_TRUE(f.RunUntil([] { return PlayerNamed("bob") != nullptr; }, test::kLongWait));
  ASSERT_TRUE(ActOn(f, "bob", "Trade")) << server.Output();
  ASSERT_TRUE(toBob.Tell('t'));
  ASSERT_TRUE(toBob.Await(f, 't')) << server.Output();
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<TradeMenu>() != nullptr; })) << server.Output();
  TradeMenu* trade = f.Current<TradeMenu>();
  f.Frames(3);
  ASSERT_TRUE(test::PickItem(f, *trade, trade->myInventory.myInventoryPanel, kSoup, "Give 1"));
  ASSERT_TRUE(f.RunUntil([&] { return test::ItemRow(*trade, trade->myTradePanel, kSoup); }))
      << "her soup on her side of the table";
  ASSERT_TRUE(toBob.Tell('o'));
  ASSERT_TRUE(toBob.Await(f, 'o')) << server.Output();
  ASSERT_TRUE(f.RunUntil([&] {
    ClItemButton* paid = test::ItemRow(*trade, trade->contentPanel, kMoney);
    return paid && paid->countLabel->text() == std::to_string(kPaid);
  })) << "bob's money in his offer";
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  {
    const engine::Picture shown = test::TakePicture(f, "items_4_trade_offers.png");
    EXPECT_GT(
        test::CountPixels(shown, trade->contentPanel->rect(),
                          [](const uint8_t* c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; }),
        20)
        << "the partner's offer shows its row";
  }
  // The partner's offer offers nothing that would send.
  ClItemButton* theirs = test::ItemRow(*trade, trade->contentPanel, kMoney);
  ASSERT_TRUE(theirs && theirs->button);
  test::ClickOn(f, *theirs->button);
  f.Frames(3);
  EXPECT_FALSE(test::ActionEntry(f, "Take 1"));
  EXPECT_FALSE(test::ActionEntry(f, "Give 1"));
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();

  // She locks; bob confirms; she confirms.
  EXPECT_EQ(trade->confirmButton->text, "Finalize");
  test::ClickOn(f, *trade->confirmButton);
  ASSERT_TRUE(f.RunUntil([&] { return trade->confirmButton->text == "Waiting.."; }));
  EXPECT_TRUE(alice->lockedTrade);
  ASSERT_TRUE(toBob.Tell('f'));
  ASSERT_TRUE(toBob.Await(f, 'c')) << server.Output();
  ASSERT_TRUE(f.RunUntil([&] { return trade->confirmButton->text == "Confirm"; }));
  test::TakePicture(f, "items_5_trade_confirm.png");
  test::ClickOn(f, *trade->confirmButton);
  trade = nullptr;
  ASSERT_TRUE(f.RunUntil([&] {
    return alice->MyItemCount(kSoup) == 2 && alice->MyMoneyCount() == money + kPaid &&
           f.Current<TradeMenu>() == nullptr;
  })) << "soup "
      << alice->MyItemCount(kSoup) << ", money " << alice->MyMoneyCount() << "\n"
      << server.Output();
  ASSERT_TRUE(toBob.Await(f, 'd')) << "bob saw the soup arrive\n" << server.Output();

  // The lock: the start overlay, then guesses around the board until the
  // game ends.
  ASSERT_TRUE(OwnAction(f, "Crack"));
  ASSERT_TRUE(test::ClickEntry(f, "Crack"));
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<CrackingMenu>() != nullptr; })) << server.Output();
  CrackingMenu* crack = f.Current<CrackingMenu>();
  f.Frames(3);
  EXPECT_EQ(crack->minigamePanel.title->text(), "Safe");
  test::TakePicture(f, "items_6_crack_start.png");
  test::ClickOn(f, *crack->minigamePanel.startButton);
  ASSERT_TRUE(crack->crackingGame->gameActive);
  EXPECT_EQ(crack->minigamePanel.title->text(), "Difficulty: 0% Attempts Left: 5");
  const ui::Rect board = crack->minigamePanel.backgroundT->rect();
  const engine::Vector2 centre{board.x + board.width / 2, board.y + board.height / 2};
  auto over = [&] {
    const std::string t = crack->minigamePanel.title->text();
    return t == "SUCCESS" || t == "FAILED";
  };
  int guesses = 0;
  for (; guesses < 5 && !over(); ++guesses) {
    const float a = static_cast<float>(guesses) * 2 * std::numbers::pi_v<float> / 5 + 0.3f;
    const engine::Vector2 at{centre.x + 150 * std::cos(a), centre.y - 150 * std::sin(a)};
    test::MouseMove(at);
    f.Frames(2);
    test::MouseButton(at, true);
    test::MouseButton(at, false);
    f.Frames(2);
    ASSERT_TRUE(f.RunUntil([&] { return test::ActionEntry(f, "Crack") != nullptr; }, 20s))
        << "guess " << guesses;
    ASSERT_TRUE(test::ClickEntry(f, "Crack"));
    const size_t lines = crack->attemptLines.size();
    ASSERT_TRUE(f.RunUntil([&] { return crack->attemptLines.size() > lines || over(); }))
        << "guess " << guesses << " answered\n"
        << server.Output();
    if (guesses == 1) {
      f.RunUntil([] { return false; }, 600ms);  // the lines grow out
      test::TakePicture(f, "items_7_crack_guesses.png");
    }
  }
  ASSERT_TRUE(f.RunUntil(over)) << crack->minigamePanel.title->text();
  const bool won = crack->minigamePanel.title->text() == "SUCCESS";
  ASSERT_TRUE(f.RunUntil([&] {
    for (const std::string& line : m.chatHistory)
      if (VisibleText(line) == std::string("Cracked=") + (won ? "1" : "0")) return true;
    return false;
  })) << "the server's judgement matches the title";
  f.RunUntil([] { return false; }, 600ms);
  {
    const engine::Picture shown = test::TakePicture(f, "items_8_crack_over.png");
    EXPECT_GT(
        test::CountPixels(shown, crack->minigamePanel.title->rect(),
                          [](const uint8_t* c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; }),
        20)
        << "the end's title";
  }

  f.app.reset();
  server.Stop();
}

// With her apartment furnished to its limit, the furniture menu from her
// own actions says so in red.
TEST(ItemWalkWindow, TheFurnitureTitleIsRedAtTheLimitInHerOwnApartment) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::GameServer server({std::filesystem::path(QW_ITEM_PLUGIN_DIR) / "itemrules.so"});
  ASSERT_TRUE(server.Start()) << server.Output();
  test::WindowClient f;
  ASSERT_TRUE(f.opened()) << f.error;
  ASSERT_TRUE(test::JoinAndRegister(f, server.port, "alice")) << server.Output();
  ShPlayer* alice = f.manager->myPlayer.Get();

  ASSERT_TRUE(OwnAction(f, "MoveIn"));
  ASSERT_TRUE(test::ClickEntry(f, "MoveIn"));
  ASSERT_TRUE(f.RunUntil([&] { return alice->InOwnApartment(); })) << server.Output();
  ASSERT_TRUE(f.RunUntil([&] { return alice->PlaceItemCount() == 5; }))
      << alice->PlaceItemCount() << " placed\n"
      << server.Output();
  EXPECT_EQ(alice->GetPlaceItemLimit(), 5);
  ASSERT_TRUE(OwnAction(f, "Furniture"));
  ASSERT_TRUE(test::ClickEntry(f, "Furniture"));
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<FurnitureMenu>() != nullptr; }));
  FurnitureMenu* menu = f.Current<FurnitureMenu>();
  f.Frames(3);
  EXPECT_EQ(menu->titleText->text(), "Furniture (5/5)");
  const engine::Picture shown = test::TakePicture(f, "items_furniture_limit.png");
  EXPECT_GT(
      test::CountPixels(shown, menu->titleText->rect(),
                        [](const uint8_t* c) { return c[0] > 180 && c[1] < 60 && c[2] < 60; }),
      20)
      << "the title's letters in red";
  EXPECT_EQ(
      test::CountPixels(shown, menu->titleText->rect(),
                        [](const uint8_t* c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; }),
      0)
      << "and none in white";

  f.app.reset();
  server.Stop();
}

}  // namespace
}  // namespace qw
