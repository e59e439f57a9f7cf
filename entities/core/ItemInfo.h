// What an item's client half needs of the inventory menus of the client
// interface: the list-button record it is bound to (ItemInfo, with the
// button's type) and the inventory menu that turns a give or take into the
// request of its kind (shop, trade, search, view). The interface's menus
// implement InventoryMenuView; tests give a fake. Main thread only, on a
// client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "foundation/InventoryItem.h"

namespace qw {

class ShPlayer;

// The kind of an inventory list button.
enum class ButtonType : int {
  Mine = 0,    // own inventory
  Others = 1,  // the other side's inventory
  Sellable = 2,
  Buyable = 3,
  Disabled = 4,
  Unequipped = 5,
  Equipped = 6,
};

struct ItemInfo {
  InventoryItem invItem;  // the slot: item and count
  ButtonType type = ButtonType::Mine;
  // The equipment menu names a bound item's button by its binding slot
  // (followed by the attachment type + 1 for an attachment).
  std::string objectName;
  engine::Handle<ShPlayer> myPlayer;  // the local player
};

class InventoryMenuView {
 public:
  virtual ~InventoryMenuView() = default;
  // Give count of an item from the local side / take it from the other.
  virtual void GiveAmount(int32_t itemIndex, int count) = 0;
  virtual void TakeAmount(int32_t itemIndex, int count) = 0;
  // The amount panel with its confirm callback; the amount typed in it;
  // closing it.
  virtual void AmountPanel(std::function<void()> confirm) = 0;
  virtual int CurrentAmount() const = 0;
  virtual void DestroyAmountPanel() = 0;
};

}  // namespace qw
