// The two-pane item screens: the own pane (MyInventory: the local player's
// items under a type filter, with the weight line) beside the main pane of
// each kind (equipment, furniture, a viewed entity, a searched player, the
// own confiscated items, a shop, a trade's two offers). An item's actions
// come from its button (ClItemButton); a give or take turns into one move
// request of the menu's kind. Every kind but the equipment menu tells the
// server when the player closes it (StopInventory); a close by the server
// says nothing. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/ClManager.h"
#include "client/interface/GameMenu.h"
#include "client/interface/Panel.h"
#include "client/interface/inventory/ItemButton.h"
#include "engine/core/Object.h"
#include "entities/core/ItemInfo.h"

namespace qw {

class ShItem;
class ShPlayer;
class InventoryMenu;

// The amount window: a number typed and confirmed, or cancelled.
class AmountPanel : public Panel {
 public:
  ui::Button* okayButton = nullptr;
  ui::Button* cancelButton = nullptr;
  ui::TextField* inputField = nullptr;
  void BuildTemplate() override;
};

// The own pane of an inventory menu.
class MyInventory {
 public:
  // The pane's filters, in order: every item, weapons, attachments,
  // consumables, wearables, projectiles (their labels).
  static constexpr std::array<const char*, 6> typeList{"All",         "Weapons",   "Attachments",
                                                       "Consumables", "Wearables", "Projectiles"};
  // The item passes filter index: it is of the filter's class or of a
  // subclass of it.
  static bool PassesFilter(const ShItem& item, int index);

  InventoryMenu* inventoryMenu = nullptr;
  ui::Label* weightText = nullptr;
  ui::Element* myInventoryPanel = nullptr;
  ui::Element* gridLayoutGroup = nullptr;
  std::vector<ui::Button*> filterButtons;
  int typeFilterIndex = 0;

  void Build(ui::Element& parent);
  void Initialize(InventoryMenu* menu) { inventoryMenu = menu; }
  // Stores the filter and rebuilds the menu.
  void TypeFilter(int index);
};

class InventoryMenu : public GameListMenu, public InventoryMenuView {
 public:
  ButtonType myButtonType = ButtonType::Mine;
  engine::Handle<ShPlayer> myPlayer;
  MyInventory myInventory;
  engine::Handle<qw::AmountPanel> currentAmountPanel;
  ui::Label* title = nullptr;
  // The main pane's rectangle (the frame around contentPanel).
  ui::Element* mainRect = nullptr;

  void BuildTemplate() override;
  void Initialize() override;
  // With an item template index: only that item's rows; 0: every row.
  void FillButtons(int32_t itemIndex);
  void ClearButtons(int32_t itemIndex);
  void FillButtons() override { FillButtons(0); }
  void ClearButtons() override { ListMenu::ClearButtons(); }
  // The targeted refresh of one item (0: the whole menu).
  void Refill(int32_t itemIndex);
  using ListMenu::Refill;
  // "carried/limit kg", red when over the limit.
  void UpdateWeightText();

  // InventoryMenuView.
  void GiveAmount(int32_t, int) override {}
  void TakeAmount(int32_t, int) override {}
  void AmountPanel(std::function<void()> okAction) override;
  int CurrentAmount() const override;
  void DestroyAmountPanel() override;

  void CloseMenu(bool manual) override;
  using Menu::CloseMenu;
  void DestroyMenu(bool manual) override;

  // The buttons of a pane for tests and the window: their object names in
  // sibling order.
  static std::vector<std::string> Names(const ui::Element& pane);

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
  // The main pane's rows of an item index (0: all).
  virtual void FillMainItems(int32_t replaceIndex) = 0;
  // The rectangle the main pane fills (the trade menu splits it).
  virtual void BuildMainPane(ui::Element& rect);
  // One item button under parent.
  ClItemButton* AddItem(ui::Element* parent, const InventoryItem& slot, ButtonType type,
                        bool showValue, std::string objectName = {});
  // A button under the main rect's top.
  ui::Button* AddControl(ui::Element& parent, const std::string& name, const std::string& text,
                         std::function<void()> click, float x, float width);
  // The move request of the kind, reliably.
  template <class M>
  void Send(const M& message) {
    if (ui) clManager().Send(Channel::Reliable, message);
  }
  // The item template index of a slot, 0 without one.
  static int32_t IndexOf(const InventoryItem& slot);
};

class EquipmentMenu : public InventoryMenu {
 public:
  static constexpr int slotCount = 2;
  std::array<ui::Element*, slotCount> equipmentPanels{};
  ui::Label* armorText = nullptr;
  EquipmentMenu() { myButtonType = ButtonType::Unequipped; }
  void DropInventory();
  void CloseMenu(bool manual) override;
  using Menu::CloseMenu;

 protected:
  void BuildMainPane(ui::Element& rect) override;
  void FillMainItems(int32_t replaceIndex) override;
};

class FurnitureMenu : public InventoryMenu {
 public:
  ui::Label* titleText = nullptr;
  int categoryFilterIndex = 0;
  FurnitureMenu() { myButtonType = ButtonType::Disabled; }
  // The six category tests in order: every furniture, seats, beds,
  // storage, processors, security devices.
  static bool PassesCategory(engine::GameObject& furniture, int index);
  void CategoryFilter(int index);

 protected:
  void BuildMainPane(ui::Element& rect) override;
  void FillMainItems(int32_t replaceIndex) override;
};

class ViewMenu : public InventoryMenu {
 public:
  void GiveAmount(int32_t itemIndex, int amount) override;
  void TakeAmount(int32_t itemIndex, int amount) override;

 protected:
  void FillMainItems(int32_t replaceIndex) override;
};

class SearchingMenu : public InventoryMenu {
 public:
  SearchingMenu() { myButtonType = ButtonType::Disabled; }
  void TakeAmount(int32_t itemIndex, int amount) override;

 protected:
  void FillMainItems(int32_t replaceIndex) override;
};

class SearchedMenu : public InventoryMenu {
 public:
  SearchedMenu() { myButtonType = ButtonType::Disabled; }
  void DestroyMenu(bool manual) override;

 protected:
  void FillMainItems(int32_t replaceIndex) override;
};

class ShoppingMenu : public InventoryMenu {
 public:
  ShoppingMenu() { myButtonType = ButtonType::Sellable; }
  void GiveAmount(int32_t itemIndex, int amount) override;
  void TakeAmount(int32_t itemIndex, int amount) override;

 protected:
  void FillMainItems(int32_t replaceIndex) override;
};

class TradeMenu : public InventoryMenu {
 public:
  ui::Element* myTradePanel = nullptr;
  ui::Button* confirmButton = nullptr;
  TradeMenu() { myButtonType = ButtonType::Mine; }
  void Initialize() override;
  void GiveAmount(int32_t itemIndex, int amount) override;
  void TakeAmount(int32_t itemIndex, int amount) override;
  void FinalizeTrade();
  void ConfirmTrade();
  // The confirm button disabled showing "Waiting..", or enabled showing
  // "Confirm" and bound to ConfirmTrade.
  void SetButtons(bool waiting);

 protected:
  void BuildMainPane(ui::Element& rect) override;
  void FillMainItems(int32_t replaceIndex) override;
};

}  // namespace qw
