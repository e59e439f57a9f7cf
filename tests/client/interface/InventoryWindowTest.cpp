// The inventory menus in a real window under Xvfb with Mesa's software
// OpenGL, against the program's server with the default map and the trade
// fixture rules (three soups, a place beside the gun shop): the player
// opens the gun shop and buys a pistol with the mouse alone (row, action
// menu, its entry: SDL pointer events only), sees it arrive in her own
// pane and the shop's count go down, then finds it in the equipment menu
// with its equip and bind entries, binds it to the secondary slot and
// unbinds that slot's row again, which the server's reader takes back. A
// picture of each step goes to test-output/.
#include <gtest/gtest.h>

#include "client/RichText.h"
#include "client/interface/ActionMenu.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerInventory.h"
#include "tests/client/interface/ItemRows.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

const int32_t kPistol = Util::GetPrefabIndex("Pistol");

using test::ClickOn;
using test::ItemRow;

::testing::AssertionResult Pick(test::InterfaceFixture& f, ClItemButton* row,
                                const std::string& label) {
  if (!row || !row->button) return ::testing::AssertionFailure() << "no row";
  return test::PickAction(f, row->button, label);
}

// Pixels of the menu's dark panel fill and bright (text, pictures) pixels
// inside a rectangle.
std::pair<int, int> PanelAndBright(const engine::Picture& p, const ui::Rect& r) {
  int panel = 0, bright = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* c =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (c[0] < 40 && c[1] < 45 && c[2] < 55) ++panel;
      if (c[0] > 180 && c[1] > 180 && c[2] > 180) ++bright;
    }
  return {panel, bright};
}

TEST(InventoryWindow, APistolIsBoughtBoundAndUnboundWithTheMouse) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  test::GameServer server({std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "traderules.so"});
  ASSERT_TRUE(server.Start()) << server.Output();

  test::WindowClient f;
  ASSERT_TRUE(f.opened()) << f.error;
  ClManager& m = *f.manager;
  ASSERT_TRUE(test::JoinAndRegister(f, server.port, "ada")) << server.Output();
  ASSERT_TRUE(f.RunUntil([&] { return m.myPlayer->MyItemCount(Util::GetPrefabIndex("Soup")) == 3; },
                         test::kLongWait))
      << server.Output();
  ShPlayer* ada = m.myPlayer.Get();
  const int moneyBefore = ada->MyMoneyCount();
  // The rules name the map's gun shop in a game message.
  int32_t shopID = 0;
  ASSERT_TRUE(f.RunUntil([&] {
    for (const std::string& line : m.chatHistory)
      if (const std::string seen = VisibleText(line); seen.rfind("GunShop ", 0) == 0)
        shopID = std::stoi(seen.substr(8));
    return shopID != 0;
  })) << server.Output();

  // The shop: its stock beside her own items.
  if (f.ui().currentMenu.Get()) f.ui().CloseCurrentMenu(true);
  m.Send(Channel::Reliable, msg::sv::Shop{shopID});
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<ShoppingMenu>() != nullptr; })) << server.Output();
  ShoppingMenu* shop = f.Current<ShoppingMenu>();
  f.Frames(4);
  ClItemButton* stockPistol = ItemRow(*shop, shop->contentPanel, kPistol);
  ASSERT_TRUE(stockPistol);
  EXPECT_EQ(stockPistol->countLabel->text(), "4");
  const std::string price = stockPistol->valueLabel->text();
  EXPECT_EQ(price.rfind("$", 0), 0u) << price;
  {
    const engine::Picture shown = test::TakePicture(f, "inventory_1_shop.png");
    const auto [panel, bright] = PanelAndBright(shown, shop->mainRect->rect());
    EXPECT_GT(panel, 20000) << "the shop's pane is drawn";
    EXPECT_GT(bright, 300) << "its labels and rows";
  }

  // Buy one pistol: the row's action menu, then its entry.
  ASSERT_TRUE(Pick(f, stockPistol, "Buy 1"));
  ASSERT_TRUE(f.RunUntil([&] { return ada->MyItemCount(kPistol) == 1; })) << server.Output();
  EXPECT_LT(ada->MyMoneyCount(), moneyBefore);
  ASSERT_TRUE(f.RunUntil([&] {
    return ItemRow(*shop, shop->myInventory.myInventoryPanel, kPistol) != nullptr;
  })) << "the pistol shows in her own pane";
  ASSERT_TRUE(f.RunUntil([&] {
    ClItemButton* s = ItemRow(*shop, shop->contentPanel, kPistol);
    return s && s->countLabel->text() == "3";
  })) << "one fewer in the shop";
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  test::TakePicture(f, "inventory_2_bought.png");
  ClickOn(f, *shop->root->Find("Main/Close"));
  EXPECT_FALSE(f.Current<ShoppingMenu>());

  // The equipment menu: the hands in the primary slot, the bought pistol in
  // her own pane with its equip and bind entries.
  f.ui().ShowEquipmentMenu();
  EquipmentMenu* eq = f.Current<EquipmentMenu>();
  ASSERT_TRUE(eq);
  f.Frames(3);
  EXPECT_EQ(InventoryMenu::Names(*eq->equipmentPanels[0]), (std::vector<std::string>{"0"}));
  EXPECT_EQ(eq->armorText->text(), "Armor: 0%");
  ClItemButton* own = ItemRow(*eq, eq->myInventory.myInventoryPanel, kPistol);
  ASSERT_TRUE(own);
  ClickOn(f, *own->button);
  ASSERT_TRUE(f.RunUntil(
      [&] { return test::ActionEntry(f, "Equip") && test::ActionEntry(f, "Bind Secondary"); },
      10s));
  {
    const engine::Picture shown = test::TakePicture(f, "inventory_3_equipment.png");
    const auto [panel, bright] = PanelAndBright(shown, eq->mainRect->rect());
    EXPECT_GT(panel, 20000) << "the equipment pane is drawn";
    EXPECT_GT(bright, 100) << "its slot names and armour line";
  }
  f.ui().DestroyActionMenu();
  f.Frames(2);

  // Bound to the secondary slot and unbound again by that slot's row: the
  // slot byte the menu's row sends is the one the server's reader takes.
  ASSERT_TRUE(Pick(f, ItemRow(*eq, eq->myInventory.myInventoryPanel, kPistol), "Bind Secondary"));
  ASSERT_TRUE(f.RunUntil([&] { return ItemRow(*eq, eq->equipmentPanels[1], kPistol) != nullptr; }))
      << "slot 1 holds " << ada->bindings[1].equipable << "\n"
      << server.Output();
  EXPECT_EQ(InventoryMenu::Names(*eq->equipmentPanels[1]), (std::vector<std::string>{"1"}));
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  test::TakePicture(f, "inventory_4_bound.png");
  ASSERT_TRUE(Pick(f, ItemRow(*eq, eq->equipmentPanels[1], kPistol), "Unbind"));
  ASSERT_TRUE(f.RunUntil([&] { return ItemRow(*eq, eq->equipmentPanels[1], kPistol) == nullptr; }))
      << "slot 1 holds " << ada->bindings[1].equipable << "\n"
      << server.Output();
  EXPECT_EQ(ada->bindings[1].equipable, Util::GetPrefabIndex("Hands"));
  EXPECT_EQ(ada->bindings[0].equipable, Util::GetPrefabIndex("Hands")) << "slot 0 untouched";
  ClickOn(f, *eq->root->Find("Main/Close"));
  EXPECT_FALSE(f.Current<EquipmentMenu>());

  f.app.reset();
  server.Stop();
}

}  // namespace
}  // namespace qw
