// The interface manager's openers of the inventory menus and what the
// client core asks of the open one.
#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MenuRegistry.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "client/interface/inventory/ItemMenus.h"
#include "client/interface/inventory/MinigameMenus.h"

namespace qw {

// Each name is paired here with the same type that the Show methods pass to ShowMenu for it, so a
// renamed menu or a changed type has to be altered in both places.
void RegisterItemMenus(MenuRegistry& templates) {
  templates.Register<EquipmentMenu>("equipmentInventoryMenu");
  templates.Register<FurnitureMenu>("furnitureInventoryMenu");
  templates.Register<ViewMenu>("viewInventoryMenu");
  templates.Register<SearchingMenu>("searchingInventoryMenu");
  templates.Register<SearchedMenu>("searchedInventoryMenu");
  templates.Register<ShoppingMenu>("shoppingInventoryMenu");
  templates.Register<TradeMenu>("tradeInventoryMenu");
  templates.Register<HackingMenu>("hackingMenu");
  templates.Register<CrackingMenu>("crackingMenu");
}

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so a menu of
// another type, such as a ShoppingMenu, falls through to None.
OpenMenu ItemMenuKind(const Menu& menu) {
  if (dynamic_cast<const TradeMenu*>(&menu)) return OpenMenu::Trade;
  if (dynamic_cast<const HackingMenu*>(&menu)) return OpenMenu::Hacking;
  if (dynamic_cast<const CrackingMenu*>(&menu)) return OpenMenu::Cracking;
  return OpenMenu::None;
}

void InterfaceManager::ShowInventoryMenu(InventoryView view) {
  // There is no default case: a value outside these five opens nothing and leaves the current menu
  // alone.
  switch (view) {
    case InventoryView::View:
      ShowMenu<ViewMenu>("viewInventoryMenu");
      break;
    case InventoryView::Searching:
      ShowMenu<SearchingMenu>("searchingInventoryMenu");
      break;
    case InventoryView::Shopping:
      ShowMenu<ShoppingMenu>("shoppingInventoryMenu");
      break;
    case InventoryView::Trade:
      ShowMenu<TradeMenu>("tradeInventoryMenu");
      break;
    case InventoryView::Searched:
      ShowMenu<SearchedMenu>("searchedInventoryMenu");
      break;
  }
}

void InterfaceManager::ShowFurnitureMenu() { ShowMenu<FurnitureMenu>("furnitureInventoryMenu"); }

void InterfaceManager::ShowEquipmentMenu() { ShowMenu<EquipmentMenu>("equipmentInventoryMenu"); }

InventoryMenuView* InterfaceManager::CurrentInventoryMenu() {
  // Null both when no menu is open and when the open one is not an inventory menu, so callers have
  // to test the result.
  return dynamic_cast<InventoryMenu*>(currentMenu.Get());
}

// Index 0 is what ClItemButton::ItemIndex gives for a button without an item, so it names no
// particular item.
void InterfaceManager::RefreshInventory() { RefreshInventoryItem(0); }

void InterfaceManager::RefreshInventoryItem(int32_t itemIndex) {
  if (auto* menu = dynamic_cast<InventoryMenu*>(currentMenu.Get())) menu->Refill(itemIndex);
}

bool InterfaceManager::UpdateWeightText() {
  auto* menu = dynamic_cast<InventoryMenu*>(currentMenu.Get());
  // False only tells the caller that there was no inventory menu to update.
  if (!menu) return false;
  menu->UpdateWeightText();
  return true;
}

void InterfaceManager::SetTradeButtons(bool waiting) {
  // With any other menu open the change is dropped, so a trade state that arrives after the trade
  // menu has closed does nothing.
  if (auto* menu = dynamic_cast<TradeMenu*>(currentMenu.Get())) menu->SetButtons(waiting);
}

}  // namespace qw
