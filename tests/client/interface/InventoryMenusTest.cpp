// The inventory menus on a headless client with the interface and the
// shipped templates: a local player made from the citizen template holds
// the items, the recording transport takes the requests. The panes' rows,
// their order, their prices and actions, the targeted refresh, the trade's
// button states over the server's messages, the equipment slots and the
// one StopInventory per close.
#include <gtest/gtest.h>

#include "client/interface/ActionMenu.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "entities/core/ClItem.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ActionLabels.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// Looked up by template name at namespace scope, so the lookup has to work before a fixture has
// started a client. The same numbers key myItems and tradeItems and travel as the item field of
// the requests.
const int32_t kPistol = Util::GetPrefabIndex("Pistol");
const int32_t kSoup = Util::GetPrefabIndex("Soup");
const int32_t kMoney = Util::GetPrefabIndex("Money");
const int32_t kLockpick = Util::GetPrefabIndex("Lockpick");
const int32_t kKnife = Util::GetPrefabIndex("Knife");

// Builds the expected bytes of a request by chained Byte and Int calls; the result is read from b.
struct Req : test::ByteBuilder<Req> {};

// Both players come from one template. What other stands for depends on the view opened: the shop,
// the searched entity or the trade partner. GoogleTest makes a new fixture object per test, so
// items given in one test don't reach the next.
struct Inventory : ::testing::Test {
  test::InterfaceFixture f;
  ClManager* m = nullptr;
  SceneManager* sm = nullptr;
  ShPlayer* me = nullptr;
  ShPlayer* other = nullptr;

  void SetUp() override {
    // Done before the interface starts, because the tests find and compare actions by their
    // translated text, such as "Buy 1".
    std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                               f.dir.path / "translations.json");
    m = &f.StartInterface();
    f.Connect();
    sm = SceneManager::Current();
    ASSERT_TRUE(sm);
    me = Spawn(100);
    other = Spawn(200);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use me
    // and other without checking them again.
    ASSERT_TRUE(me && other);
    // No server assigns the local player here, so it is set by hand. Both links must stand before
    // a menu is opened: the own pane lists the items of me, and the other pane lists those of its
    // otherEntity.
    m->myPlayer = me;
    me->otherEntity = other;
  }
  // Gives null when nothing was instantiated or the object has no ShPlayer. The ID is written
  // after Instantiate, so code that runs during instantiation does not see it yet.
  ShPlayer* Spawn(int32_t id) {
    engine::GameObject* o = sm->Instantiate(sm->GetEntity("Citizen"), nullptr, {}, {});
    auto* p = o ? o->GetComponent<ShPlayer>() : nullptr;
    if (p) p->ID = id;
    return p;
  }
  // In a shop's stock the value is the price: Slot(kPistol, 3, 120) shows as count "3" and "$120".
  InventoryItem Slot(int32_t index, int count, int value = 0) {
    return InventoryItem(sm->GetEntity<ShItem>(index), count, value);
  }
  // Replaces the slot rather than adding to it: giving 2 and then 3 leaves 3. It writes the map
  // directly and tells no menu, so a test that changes items under an open menu has to refresh it.
  void Give(ShEntity& e, int32_t index, int count, int value = 0) {
    e.myItems[index] = Slot(index, count, value);
  }
  template <class M>
  M* Current() const {
    // Matches by actual type, base classes included: Current<InventoryMenu>() finds a ShoppingMenu
    // as well. Null means that no menu of that kind is open, which the tests use to check closing.
    return f.Current<M>();
  }
  // The item buttons of a pane, by object name.
  std::vector<ClItemButton*> Buttons(InventoryMenu& menu, const ui::Element* pane) {
    std::vector<ClItemButton*> out;
    // One list holds the buttons of all panes, so the pane is told by the transform's parent. An
    // empty handle or another kind of button fails the cast, and a row whose transform is already
    // destroyed is left out, so a replaced row is not found in place of its successor.
    for (auto& h : menu.buttonList)
      if (auto* b = dynamic_cast<ClItemButton*>(h.Get()); b && b->buttonTransform &&
                                                          b->buttonTransform->parent() == pane &&
                                                          !b->buttonTransform->destroyed())
        out.push_back(b);
    return out;
  }
  // Matches by item index, not by the row's displayed name. In the equipment menu a slot's row is
  // named "1" but is found here by the pistol bound to it.
  ClItemButton* Button(InventoryMenu& menu, const ui::Element* pane, int32_t index) {
    for (ClItemButton* b : Buttons(menu, pane))
      if (b->ItemIndex() == index) return b;
    return nullptr;
  }
  std::vector<std::string> Shown(ClItemButton& b) {
    ClActionable* target = b.GetTargetActionable();
    // The marker text tells a row without a target from a row whose target shows no actions, which
    // gives an empty list.
    return target ? test::Shown(*target) : std::vector<std::string>{"no target"};
  }
  // The layout shared by the shop and trade requests: packet id, direction code, item index,
  // amount. In the tests below the shop uses 5 for selling and 6 for buying, and the trade uses 7
  // for offering and 8 for taking back.
  static std::vector<uint8_t> Move(SvPacket id, uint8_t code, int32_t item, int32_t amount) {
    Req r;
    return r.Byte(static_cast<uint8_t>(id)).Byte(code).Int(item).Int(amount).b;
  }
};

// Compares whole labels, so "Buy 1" is not satisfied by "Buy 10".
bool Has(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// NameBefore is called directly, without a client. Several pairs appear in both directions,
// because a sort needs a comparison that never holds both ways, and equal names must give false.
TEST(InventoryOrder, OneFixedComparisonWhateverTheLocale) {
  struct Case {
    const char* a;
    const char* b;
    bool before;
  };
  // Plain byte order would put "Banana" before "apple", since 'B' is 66 and 'a' is 97; ignoring
  // case reverses that. Bytes count when the names differ in case alone: 'A' is 65, so "Ab"
  // precedes "ab".
  const Case cases[] = {
      {"apple", "Banana", true},                       // letters before case
      {"Banana", "apple", false}, {"Ab", "ab", true},  // equal but for case: the bytes decide
      {"ab", "Ab", false},        {"ShGunPistol", "ShItemMoney", true},
      {"0", "01", true},  // a slot before its attachments
      {"01", "1", true},          {"same", "same", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClItemButton::NameBefore(c.a, c.b), c.before) << c.a << " / " << c.b;
}

TEST_F(Inventory, ShopRowsAreSortedPricedAndMoneyIsNeverSoldOrPriced) {
  Give(*me, kSoup, 2);
  Give(*me, kMoney, 50);
  Give(*me, kPistol, 1);
  Give(*other, kPistol, 3, 120);
  // Money gets a value of 1 so that its empty price label below cannot come from a zero value.
  Give(*other, kMoney, 1000, 1);
  Give(*other, kSoup, 9, 7);
  m->ui->ShowInventoryMenu(InventoryView::Shopping);
  auto* menu = Current<ShoppingMenu>();
  ASSERT_TRUE(menu);

  // Rows added in table order show sorted by class, then template name.
  EXPECT_EQ(InventoryMenu::Names(*menu->contentPanel),
            (std::vector<std::string>{"ShConsumableSoup", "ShGunPistol", "ShItemMoney"}));
  // A row's name is the item's class followed by its template name, so consumables, guns and plain
  // items group together whatever their indices are.
  EXPECT_EQ(InventoryMenu::Names(*menu->myInventory.myInventoryPanel),
            (std::vector<std::string>{"ShConsumableSoup", "ShGunPistol", "ShItemMoney"}));

  ClItemButton* stockPistol = Button(*menu, menu->contentPanel, kPistol);
  ClItemButton* stockMoney = Button(*menu, menu->contentPanel, kMoney);
  ASSERT_TRUE(stockPistol && stockMoney);
  EXPECT_EQ(stockPistol->valueLabel->text(), "$120");
  EXPECT_EQ(stockPistol->countLabel->text(), "3");
  EXPECT_EQ(stockMoney->valueLabel->text(), "") << "money shows no price";
  // Compares the complete list, so an extra action or another order fails too.
  EXPECT_EQ(Shown(*stockPistol), (std::vector<std::string>{"Buy 1", "Buy All", "Buy X"}));
  EXPECT_FALSE(Has(Shown(*stockMoney), "Buy 1"));

  ClItemButton* myMoney = Button(*menu, menu->myInventory.myInventoryPanel, kMoney);
  ClItemButton* mySoup = Button(*menu, menu->myInventory.myInventoryPanel, kSoup);
  ASSERT_TRUE(myMoney && mySoup);
  EXPECT_FALSE(Has(Shown(*myMoney), "Sell 1")) << "money is never sellable";
  EXPECT_FALSE(Has(Shown(*myMoney), "Get Value"));
  const auto soupActions = Shown(*mySoup);
  EXPECT_TRUE(Has(soupActions, "Sell 1") && Has(soupActions, "Sell All") &&
              Has(soupActions, "Get Value"));

  // Buying all and selling one: the shop's move requests.
  f.TakeSent();
  // The actions are called on the row's target directly, without opening an action menu.
  auto* soupItem = dynamic_cast<ClItem*>(mySoup->GetTargetActionable());
  auto* pistolItem = dynamic_cast<ClItem*>(stockPistol->GetTargetActionable());
  ASSERT_TRUE(soupItem && pistolItem);
  soupItem->RemoveOneAction();
  pistolItem->TakeAllAction();
  // TakeSent returns the requests in sending order and empties the record. "All" is resolved to a
  // number on the client: the shop's row holds 3 pistols, so 3 is sent.
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Move(SvPacket::TransferShop, 5, kSoup, 1),
                                               Move(SvPacket::TransferShop, 6, kPistol, 3)}));

  // An amount typed in the window; a second request while it is open is
  // dropped; a text that is no number counts as 0 and is still sent.
  soupItem->RemoveXAction();
  ASSERT_TRUE(menu->currentAmountPanel.Get());
  AmountPanel* panel = menu->currentAmountPanel.Get();
  // The window must go on serving the soup: the 4 typed below is expected as a sale of soup, not
  // as a purchase of pistols.
  pistolItem->TakeXAction();
  EXPECT_EQ(menu->currentAmountPanel.Get(), panel);
  panel->inputField->SetText("4");
  panel->okayButton->Click();
  EXPECT_FALSE(menu->currentAmountPanel.Get());
  // Closing the first window frees the menu to open another, this time for the pistol.
  pistolItem->TakeXAction();
  ASSERT_TRUE(menu->currentAmountPanel.Get());
  menu->currentAmountPanel.Get()->inputField->SetText("");
  menu->currentAmountPanel.Get()->okayButton->Click();
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Move(SvPacket::TransferShop, 5, kSoup, 4),
                                               Move(SvPacket::TransferShop, 6, kPistol, 0)}));
}

// The amount window outlives the row that opened it, so OK must cope with a row that is gone: it
// sends nothing and still closes the window.
TEST_F(Inventory, AnAmountWindowWhoseRowWasRefreshedAwaySendsNothing) {
  Give(*me, kSoup, 5);
  m->ui->ShowInventoryMenu(InventoryView::View);
  auto* menu = Current<ViewMenu>();
  ASSERT_TRUE(menu);
  ClItemButton* soup = Button(*menu, menu->myInventory.myInventoryPanel, kSoup);
  ASSERT_TRUE(soup);
  soup->ShowActionMenu();
  ActionMenu* actions = f.ui().currentActionMenu.Get();
  ASSERT_TRUE(actions);
  // Runs the action as its entry would, which opens the amount window; no request is expected
  // until OK.
  for (ActionInfo& a : actions->target.Get()->Actions())
    if (a.translation.Text() == "Give X") a.ActionMethod();
  AmountPanel* panel = menu->currentAmountPanel.Get();
  ASSERT_TRUE(panel);
  panel->inputField->SetText("2");
  // An item move refreshes the soup's rows: the row that asked is gone.
  m->RefreshListMenu(kSoup);
  f.Frames(2);
  // Drops whatever was recorded so far, so the check below sees just what OK sends.
  f.TakeSent();
  panel->okayButton->Click();
  EXPECT_TRUE(f.TakeSent().empty());
  EXPECT_FALSE(menu->currentAmountPanel.Get());
}

TEST_F(Inventory, RefillOfOneItemRebuildsOnlyItsRowsInEveryPane) {
  Give(*me, kSoup, 2);
  Give(*me, kPistol, 1);
  Give(*other, kSoup, 9, 7);
  Give(*other, kPistol, 1, 100);
  m->ui->ShowInventoryMenu(InventoryView::Shopping);
  auto* menu = Current<ShoppingMenu>();
  ASSERT_TRUE(menu);
  // Kept as a pointer to compare identity later: a rebuilt pistol row would look the same but be
  // another object.
  ClItemButton* keptPistol = Button(*menu, menu->contentPanel, kPistol);

  // The player sold all his soup: the shop's row comes back with its new
  // count, the own row does not.
  me->myItems.erase(kSoup);
  // The two soups sold join the shop's nine, making 11. The lists are changed first because the
  // refresh builds its rows from them.
  other->myItems[kSoup].count = 11;
  m->RefreshListMenu(kSoup);
  EXPECT_EQ(InventoryMenu::Names(*menu->myInventory.myInventoryPanel),
            (std::vector<std::string>{"ShGunPistol"}));
  ClItemButton* shopSoup = Button(*menu, menu->contentPanel, kSoup);
  ASSERT_TRUE(shopSoup);
  EXPECT_EQ(shopSoup->countLabel->text(), "11");
  EXPECT_EQ(Button(*menu, menu->contentPanel, kPistol), keptPistol) << "other rows stay";
  EXPECT_EQ(InventoryMenu::Names(*menu->contentPanel),
            (std::vector<std::string>{"ShConsumableSoup", "ShGunPistol"}))
      << "the new row takes its sorted place";
  // The own pistol, the shop's soup and the shop's pistol. Four rows were there before, so the
  // list must also let go of the handles of removed rows.
  EXPECT_EQ(menu->buttonList.size(), 3u);
}

TEST_F(Inventory, TheWeaponsFilterListsOnlyWeapons) {
  Give(*me, kSoup, 2);
  Give(*me, kPistol, 1);
  Give(*me, kKnife, 1);
  Give(*me, kLockpick, 1);
  m->ui->ShowInventoryMenu(InventoryView::View);
  auto* menu = Current<ViewMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(InventoryMenu::Names(*menu->myInventory.myInventoryPanel).size(), 4u);
  // Button 1 is the weapons filter and button 0, clicked at the end, brings all four items back.
  menu->myInventory.filterButtons[1]->Click();
  EXPECT_EQ(menu->myInventory.typeFilterIndex, 1);
  const auto weapons = InventoryMenu::Names(*menu->myInventory.myInventoryPanel);
  EXPECT_EQ(weapons.size(), 2u);
  for (const std::string& n : weapons) {
    // Looks for a part of the name, since the row names carry the class in front.
    EXPECT_TRUE(n.find("Pistol") != std::string::npos || n.find("Knife") != std::string::npos) << n;
  }
  // A refresh of a non-weapon adds no own row.
  m->RefreshListMenu(kSoup);
  // The soup is still in myItems, so a refresh that skipped the filter would add its row here.
  EXPECT_EQ(InventoryMenu::Names(*menu->myInventory.myInventoryPanel), weapons);
  menu->myInventory.filterButtons[0]->Click();
  EXPECT_EQ(InventoryMenu::Names(*menu->myInventory.myInventoryPanel).size(), 4u);
}

TEST_F(Inventory, StopInventoryIsSentOncePerCloseByThePlayerOnly) {
  // Counts by the first byte, the packet id. Reading also empties the record, so a call covers
  // what was sent since the previous one.
  auto stops = [&] {
    int n = 0;
    for (const auto& bytes : f.TakeSent())
      if (!bytes.empty() && bytes[0] == static_cast<uint8_t>(SvPacket::StopInventory)) ++n;
    return n;
  };
  // Pins the number on the wire, which the enum's name alone would not protect if entries were
  // moved.
  EXPECT_EQ(static_cast<int>(SvPacket::StopInventory), 16);
  const InventoryView views[] = {InventoryView::View, InventoryView::Searching,
                                 InventoryView::Shopping, InventoryView::Trade,
                                 InventoryView::Searched};
  for (InventoryView v : views) {
    f.TakeSent();
    m->ui->ShowInventoryMenu(v);
    ASSERT_TRUE(Current<InventoryMenu>());
    // The player's own way of closing a menu; DestroyCurrentMenu below stands for the server's.
    f.ui().CancelKey();
    EXPECT_FALSE(Current<InventoryMenu>());
    EXPECT_EQ(stops(), 1) << "closed by the player, view " << static_cast<int>(v);
    m->ui->ShowInventoryMenu(v);
    // Opening a menu closes the one before it, which owes the server its stop. The new View menu
    // stays open for the next step, so exactly one is expected, even when v is View itself.
    m->ui->ShowInventoryMenu(InventoryView::View);  // replaced by another menu
    EXPECT_EQ(stops(), 1) << "replaced, view " << static_cast<int>(v);
    f.ui().DestroyCurrentMenu("");  // the server closes it
    EXPECT_EQ(stops(), 0) << "closed by the server";
  }
  m->ui->ShowEquipmentMenu();
  ASSERT_TRUE(Current<EquipmentMenu>());
  f.ui().CancelKey();
  EXPECT_FALSE(Current<EquipmentMenu>());
  EXPECT_EQ(f.TakeSent().size(), 0u) << "closing the equipment menu sends nothing";

  // The viewed entity's lists are dropped with the menu.
  Give(*other, kSoup, 1);
  // Filled by hand so that both lists have something to lose when the menu closes.
  other->tradeItems[kSoup] = Slot(kSoup, 1);
  m->ui->ShowInventoryMenu(InventoryView::View);
  f.ui().CancelKey();
  EXPECT_TRUE(other->myItems.empty());
  EXPECT_TRUE(other->tradeItems.empty());
}

TEST_F(Inventory, TradeOffersAndTheConfirmButtonFollowTheServer) {
  Give(*me, kSoup, 3);
  // Offers live in tradeItems, apart from myItems. The partner's offer fills contentPanel, the
  // player's own fills myTradePanel, and what she still holds stays in the inventory pane.
  other->tradeItems[kPistol] = Slot(kPistol, 1);
  me->tradeItems[kSoup] = Slot(kSoup, 1);
  m->ui->ShowInventoryMenu(InventoryView::Trade);
  auto* menu = Current<TradeMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(m->ui->CurrentMenu(), OpenMenu::Trade);
  ClItemButton* theirs = Button(*menu, menu->contentPanel, kPistol);
  ClItemButton* myOffer = Button(*menu, menu->myTradePanel, kSoup);
  ClItemButton* mine = Button(*menu, menu->myInventory.myInventoryPanel, kSoup);
  ASSERT_TRUE(theirs && myOffer && mine);
  const auto theirActions = Shown(*theirs);
  for (const char* a : {"Give 1", "Take 1", "Sell 1", "Buy 1"})
    EXPECT_FALSE(Has(theirActions, a)) << "the partner's offer offers " << a;
  EXPECT_TRUE(Has(Shown(*myOffer), "Take 1"));
  EXPECT_FALSE(Has(Shown(*myOffer), "Give 1"));
  EXPECT_TRUE(Has(Shown(*mine), "Give 1"));

  f.TakeSent();
  // Sends 3, the count of the inventory row; the soup already on offer is not added to it.
  dynamic_cast<ClItem*>(mine->GetTargetActionable())->RemoveAllAction();
  dynamic_cast<ClItem*>(myOffer->GetTargetActionable())->TakeOneAction();
  menu->confirmButton->Click();  // its first binding: finalize
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Move(SvPacket::TransferTrade, 7, kSoup, 3),
                                               Move(SvPacket::TransferTrade, 8, kSoup, 1),
                                               {static_cast<uint8_t>(SvPacket::FinalizeTrade)}}));

  f.Receive(msg::cl::SelfFinalized{});
  EXPECT_EQ(menu->confirmButton->text, "Waiting..");
  EXPECT_FALSE(menu->confirmButton->interactable);
  EXPECT_TRUE(me->lockedTrade);
  // The rows are not looked up again: the same buttons must answer differently once lockedTrade is
  // set.
  EXPECT_FALSE(Has(Shown(*myOffer), "Take 1")) << "nothing moves while locked";
  EXPECT_FALSE(Has(Shown(*mine), "Give 1"));

  // Once the partner has finalized too, the lock is lifted and the button changes from finalizing
  // to confirming.
  f.Receive(msg::cl::OtherFinalized{});
  EXPECT_EQ(menu->confirmButton->text, "Confirm");
  EXPECT_TRUE(menu->confirmButton->interactable);
  EXPECT_FALSE(me->lockedTrade);
  // The partner's confirmation locks the offers again but leaves the button at "Confirm", since
  // this player has yet to agree.
  f.Receive(msg::cl::OtherConfirmed{});
  EXPECT_EQ(menu->confirmButton->text, "Confirm");
  EXPECT_TRUE(me->lockedTrade);
  f.TakeSent();
  // The whole record is compared, so a finalize binding left on the button would show up as a
  // second request.
  menu->confirmButton->Click();  // rebound: confirm, once
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{{static_cast<uint8_t>(SvPacket::ConfirmTrade)}}));
  // The click itself changes the text; no server message comes in between.
  EXPECT_EQ(menu->confirmButton->text, "Waiting..");

  // The trade ends: the partner's offer arrives, the menu goes silently.
  f.Receive(msg::cl::FinishTrade{true});
  EXPECT_FALSE(Current<TradeMenu>());
  // The player had no pistol before, so this one comes from the partner's tradeItems.
  EXPECT_EQ(me->MyItemCount(kPistol), 1);
  EXPECT_TRUE(me->tradeItems.empty());
  EXPECT_FALSE(me->lockedTrade);
  // The server ended the trade, so no StopInventory goes back.
  EXPECT_EQ(f.TakeSent().size(), 0u);
}

TEST_F(Inventory, EquipmentShowsTheBoundSlotsAndUnbindsByTheSlotNumber) {
  Give(*me, kPistol, 1);
  // The bindings are set directly, as no server answers here. Slot 0 holds the hands, which still
  // count as an equipable and so get a row.
  me->bindings[0].equipable = Util::GetPrefabIndex("Hands");
  me->bindings[1].equipable = kPistol;
  m->ui->ShowEquipmentMenu();
  auto* menu = Current<EquipmentMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->armorText->text(), "Armor: 0%");
  EXPECT_EQ(InventoryMenu::Names(*menu->equipmentPanels[0]), (std::vector<std::string>{"0"}))
      << "the hands still have their slot";
  EXPECT_EQ(InventoryMenu::Names(*menu->equipmentPanels[1]), (std::vector<std::string>{"1"}));
  ClItemButton* own = Button(*menu, menu->myInventory.myInventoryPanel, kPistol);
  ASSERT_TRUE(own);
  EXPECT_TRUE(Has(Shown(*own), "Drop"));
  EXPECT_TRUE(Has(Shown(*own), "Equip")) << testing::PrintToString(Shown(*own));
  f.TakeSent();
  // Tests Shown() before the label, so a hidden entry with the same text is not run.
  for (ActionInfo& a : own->GetTargetActionable()->Actions())
    if (a.Shown() && a.translation.Text() == "Equip") a.ActionMethod();
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{
                Req().Byte(static_cast<uint8_t>(SvPacket::TrySetEquipable)).Int(kPistol).b}));
  // The same pistol has a second row under its slot, whose target offers "Unbind".
  ClItemButton* bound = Button(*menu, menu->equipmentPanels[1], kPistol);
  ASSERT_TRUE(bound);
  ClActionable* target = bound->GetTargetActionable();
  ASSERT_TRUE(target);
  // The unbind action of the bound pistol: the slot byte is the number.
  f.TakeSent();
  for (ActionInfo& a : target->Actions())
    if (a.Shown() && a.translation.Text() == "Unbind") a.ActionMethod();
  const auto sent = f.TakeSent();
  // Stops the test on any other count, so sent[0] below exists.
  ASSERT_EQ(sent.size(), 1u) << "one unbind";
  EXPECT_EQ(sent[0], (std::vector<uint8_t>{static_cast<uint8_t>(SvPacket::Unbind), 1}));

  // Rounded up, not to the nearest: 40.2 reads as 41.
  me->armorLevel = 40.2f;
  m->ui->RefreshInventory();
  EXPECT_EQ(menu->armorText->text(), "Armor: 41%");

  f.TakeSent();
  menu->root->Find<ui::Button>("Main/Drop")->Click();
  // One request and nothing else: this button closes the menu as well, and the equipment menu
  // sends no stop.
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{{static_cast<uint8_t>(SvPacket::Drop)}}));
  EXPECT_FALSE(Current<EquipmentMenu>());
}

TEST_F(Inventory, TheWeightLineAndTheFurnitureTitleTurnRed) {
  // 12.5 of 30 is within the limit. Setting 31 later goes over it, and the text follows after
  // UpdateWeightText.
  me->weight = 12.5f;
  me->weightLimit = 30;
  m->ui->ShowFurnitureMenu();
  auto* menu = Current<FurnitureMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->myInventory.weightText->text(), "12.5/30 kg");
  // Green tells the colours apart: it is 1 in the normal text and 0 in red.
  EXPECT_EQ(menu->myInventory.weightText->color.g, 1);
  me->weight = 31;
  EXPECT_TRUE(m->UpdateWeightText());
  EXPECT_EQ(menu->myInventory.weightText->color.g, 0);
  // No apartment in the place: the limit is 0 and the title red.
  EXPECT_EQ(menu->titleText->text(), "Furniture (0/0)");
  // Red already at 0 of 0, so reaching the limit is enough; it need not be exceeded.
  EXPECT_EQ(menu->titleText->color.g, 0);
  EXPECT_EQ(menu->titleText->color.r, 1);
}

}  // namespace
}  // namespace qw
