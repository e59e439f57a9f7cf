// The client half of an item, and the item's view inside inventory menus:
// bound to a list button it offers the fourteen inventory actions (give
// and take one, all or an amount, sell and buy through them, ask the
// value, drop) by the button's type, then the mountable's. Requests go
// through the client manager (EntityClientService). Main thread only, on
// a client.
#pragma once

#include <optional>

#include "entities/core/ClMountable.h"
#include "entities/core/ItemInfo.h"
#include "entities/core/ShItem.h"
#include "foundation/messages/ToServerItems.h"

namespace qw {

class ClItem : public ClMountable {
 public:
  ShItem* item = nullptr;
  // The list button the view is bound to; none outside menus.
  std::optional<ItemInfo> buttonInfo;
  // The inventory menu open when the button was bound (it owns the button,
  // and so outlives this view).
  InventoryMenuView* inventoryMenu = nullptr;

  // Binds the view to a list button of the open inventory menu and strips
  // the copy to its data.
  void InitializeButton(ItemInfo info);
  void GiveAmount(int count);
  void TakeAmount(int count);

  bool ButtonTest() const { return buttonInfo.has_value(); }
  bool RemoveTest() const;
  bool TakeTest() const;
  bool SellTest() const;
  bool BuyTest() const;
  bool GetItemValueTest() const;
  bool DropTest() const;
  // Slots introduced here, in order.
  virtual bool EquipTest() const { return IsButton(ButtonType::Unequipped); }
  virtual bool UnequipTest() const { return IsButton(ButtonType::Equipped); }

  void RemoveOneAction() { GiveAmount(1); }
  void RemoveAllAction();
  void RemoveXAction();
  void RemoveXButton();
  void TakeOneAction() { TakeAmount(1); }
  void TakeAllAction();
  void TakeXAction();
  void TakeXButton();
  void GetItemValueAction();
  void DropAction();

  void RefreshActions() override;
  bool CollectTest() const override;
  bool AppsTest() const override;

 protected:
  void Awake() override;
  bool IsButton(ButtonType type) const { return buttonInfo && buttonInfo->type == type; }
  bool IsMoney() const;
  // The local player: the client manager's, else the button's.
  ShPlayer* Local() const;
  // Sends a request of this Part's messages, reliably.
  template <msg::SvMessage M>
  void Request(const M& message) {
    if (EntityClientService* s = Service()) s->Send(Channel::Reliable, message);
  }
};

}  // namespace qw
