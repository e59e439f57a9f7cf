// An inventory list button: the item's preview picture with its count and,
// in a shop or the furniture list, its price; a tooltip while the pointer
// is over it. Its action menu is that of an instance of the item's
// template made under the button the first time (stripped of colliders
// and animator, drawn by nothing), bound to the button's record so the
// item offers the actions of the button's type. Buttons keep their pane
// sorted by object name with one fixed comparison (NameBefore). Main
// thread only.
#pragma once

#include <memory>
#include <string>

#include "client/interface/GameMenu.h"
#include "engine/core/Object.h"
#include "entities/core/ItemInfo.h"

namespace qw {

class ClItem;

// The record an item button is made from.
struct ItemButtonInfo : ButtonInfo {
  ItemInfo item;
  // currentValue shown as the price.
  bool showValue = false;
};

class ClItemButton : public ClButton, public ClientReach {
 public:
  ui::Image* image = nullptr;
  ui::Label* valueLabel = nullptr;
  ui::Label* countLabel = nullptr;
  ui::Label* nameLabel = nullptr;
  // The tooltip shown now, on the tooltip layer.
  ui::Label* tooltipText = nullptr;
  std::shared_ptr<ItemButtonInfo> itemInfo;
  engine::Handle<ClItem> itemInstance;

  // The item's template index (0 without an item).
  int32_t ItemIndex() const;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  ClActionable* GetTargetActionable() override;
  void OnPointerEntered() { ShowTooltip(); }
  void OnPointerLeft() { DestroyTooltip(); }
  void ShowTooltip();
  void DestroyTooltip();

  // The order of a pane: letters compared without case first, then the
  // bytes, so the order is the same on every machine whatever its locale.
  static bool NameBefore(const std::string& a, const std::string& b);

 protected:
  void OnDestroy() override;
};

}  // namespace qw
