/*
 * Turns an inventory list button into actions the local player can take on an item.
 * InitializeButton has to run first: it stores the button's data and looks up the item's index,
 * the client manager and the open menu, which the tests and actions then read. RefreshActions
 * pairs tests with actions. Giving, taking, selling and buying go through the menu, while asking a
 * value and dropping send the server a request that carries the item's index.
 */
#include "entities/core/ClItem.h"

#include "engine/core/GameObject.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

// The back pointer is set before the mountable's Awake runs, so base code already finds the item
// linked to this view.
void ClItem::Awake() {
  item = GetComponent<ShItem>();
  if (item) item->clItem = this;
  ClMountable::Awake();
}

// The button data is kept even when there is no item, so tests that look at the button's type
// alone still answer. The index must be set here because the menu calls, the requests and IsMoney
// all go by it.
void ClItem::InitializeButton(ItemInfo info) {
  buttonInfo = std::move(info);
  if (!item) return;
  item->index = Util::GetPrefabIndex(*item->Go());
  item->LinkHalves();
  ShManager* m = ShManager::Current();
  item->manager = m;
  clManager = m ? m->clManager.Get() : nullptr;
  ItemClientService* service = ItemClientService::Current();
  inventoryMenu = service ? service->CurrentInventoryMenu() : nullptr;
  item->DestroyExtras();
}

void ClItem::GiveAmount(int count) {
  if (inventoryMenu && item) inventoryMenu->GiveAmount(item->index, count);
}

void ClItem::TakeAmount(int count) {
  if (inventoryMenu && item) inventoryMenu->TakeAmount(item->index, count);
}

ShPlayer* ClItem::Local() const {
  if (ShPlayer* p = LocalPlayer()) return p;
  return buttonInfo ? buttonInfo->myPlayer.Get() : nullptr;
}

bool ClItem::IsMoney() const { return item && item->index == item->MoneyIndex(); }

// Both this and TakeTest fail once the local player's trade is locked, so a locked offer can't be
// changed from either side's list.
bool ClItem::RemoveTest() const {
  const ShPlayer* p = Local();
  return IsButton(ButtonType::Mine) && p && !p->lockedTrade;
}

bool ClItem::TakeTest() const {
  const ShPlayer* p = Local();
  return IsButton(ButtonType::Others) && p && !p->lockedTrade;
}

// Money is what trades are paid in, so it is neither sold, bought nor valued.
bool ClItem::SellTest() const { return IsButton(ButtonType::Sellable) && !IsMoney(); }
bool ClItem::BuyTest() const { return IsButton(ButtonType::Buyable) && !IsMoney(); }
bool ClItem::GetItemValueTest() const { return IsButton(ButtonType::Sellable) && !IsMoney(); }

bool ClItem::DropTest() const {
  return IsButton(ButtonType::Unequipped) || IsButton(ButtonType::Equipped);
}

bool ClItem::CollectTest() const { return item && item->isWorldEntity && ClEntity::CollectTest(); }
bool ClItem::AppsTest() const { return item && item->isWorldEntity && ClEntity::AppsTest(); }

// The count is the one stored when the button was bound: a button bound with 12 gives 12.
void ClItem::RemoveAllAction() {
  if (buttonInfo) GiveAmount(buttonInfo->invItem.count);
}

void ClItem::TakeAllAction() {
  if (buttonInfo) TakeAmount(buttonInfo->invItem.count);
}

// The panel calls back into RemoveXButton once an amount is chosen. The callback holds a bare
// this, so the view must still exist when it runs.
void ClItem::RemoveXAction() {
  if (inventoryMenu) inventoryMenu->AmountPanel([this] { RemoveXButton(); });
}

void ClItem::TakeXAction() {
  if (inventoryMenu) inventoryMenu->AmountPanel([this] { TakeXButton(); });
}

// The amount is read and passed on before the panel is destroyed.
void ClItem::RemoveXButton() {
  if (!inventoryMenu) return;
  GiveAmount(inventoryMenu->CurrentAmount());
  inventoryMenu->DestroyAmountPanel();
}

void ClItem::TakeXButton() {
  if (!inventoryMenu) return;
  TakeAmount(inventoryMenu->CurrentAmount());
  inventoryMenu->DestroyAmountPanel();
}

void ClItem::GetItemValueAction() {
  if (item) Request(msg::sv::GetItemValue{item->index});
}

void ClItem::DropAction() {
  if (item) Request(msg::sv::DropItem{item->index});
}

// Appends to the list without clearing it, and the item's entries come before the mountable's.
// Each test runs when its entry is asked, not here, so one list serves every button type. A
// Sellable button that isn't money passes four of the fourteen: the three sell entries and the
// value.
void ClItem::RefreshActions() {
  std::vector<ActionInfo>& list = *actions;
  auto add = [&](bool (ClItem::*test)() const, void (ClItem::*action)()) {
    list.emplace_back(
        ButtonIndex::Item, [this, test] { return (this->*test)(); },
        [this, action] { (this->*action)(); });
  };
  add(&ClItem::RemoveTest, &ClItem::RemoveOneAction);
  add(&ClItem::RemoveTest, &ClItem::RemoveAllAction);
  add(&ClItem::RemoveTest, &ClItem::RemoveXAction);
  add(&ClItem::TakeTest, &ClItem::TakeOneAction);
  add(&ClItem::TakeTest, &ClItem::TakeAllAction);
  add(&ClItem::TakeTest, &ClItem::TakeXAction);
  // Selling is giving to the other side and buying is taking from it, so these entries reuse the
  // give and take actions under other tests.
  add(&ClItem::SellTest, &ClItem::RemoveOneAction);
  add(&ClItem::SellTest, &ClItem::RemoveAllAction);
  add(&ClItem::SellTest, &ClItem::RemoveXAction);
  add(&ClItem::BuyTest, &ClItem::TakeOneAction);
  add(&ClItem::BuyTest, &ClItem::TakeAllAction);
  add(&ClItem::BuyTest, &ClItem::TakeXAction);
  add(&ClItem::GetItemValueTest, &ClItem::GetItemValueAction);
  add(&ClItem::DropTest, &ClItem::DropAction);
  ClMountable::RefreshActions();
}

}  // namespace qw
