/*
 * Builds the two-pane item screens, fills their rows and removes them again. BuildTemplate lays
 * out the own pane and the frame and leaves the rest to the kind's BuildMainPane; Initialize then
 * ties the own pane to the menu. A fill runs the player's items through the type filter, then
 * calls the kind's FillMainItems, and both add rows through AddItem. An item index of 0 means a
 * full refill; another index replaces just that item's rows in both panes. Closing tells the
 * server first, then removes the rows and empties the other entity's lists.
 */
#include "client/interface/inventory/InventoryMenu.h"

#include <cmath>

#include "client/ClManager.h"
#include "client/interface/ActionMenu.h"
#include "client/interface/InterfaceManager.h"
#include "engine/core/Scene.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWeapon.h"
#include "entities/core/ShWearable.h"
#include "entities/items/ShProjectile.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerInventory.h"
#include "world/SceneManager.h"

namespace qw {

// The amount window.

void AmountPanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {0.5f, 0.5f};
  root->sizeDelta = {260, 120};
  root->background = {0.1f, 0.12f, 0.16f, 0.97f};
  auto* label = root->Add<ui::Label>("Label", "Amount");
  label->SetFixed(12, 10, 236, 22);
  inputField = root->Add<ui::TextField>("InputField");
  inputField->SetFixed(12, 36, 236, 30);
  // Made without an action, unlike Cancel: InventoryMenu::AmountPanel adds one for each window it
  // opens.
  okayButton = root->Add<ui::Button>("Okay", "OK");
  okayButton->SetFixed(12, 78, 110, 30);
  cancelButton = root->Add<ui::Button>("Cancel", "Cancel", [this] { Cancel(); });
  cancelButton->SetFixed(138, 78, 110, 30);
  inputField->defaultButton = okayButton;
}

// The own pane.

bool MyInventory::PassesFilter(const ShItem& item, int index) {
  // The case numbers are positions in typeList and must change with it. Index 0 and anything
  // outside 1 to 5 let every item through.
  switch (index) {
    case 1:
      return dynamic_cast<const ShWeapon*>(&item) != nullptr;
    case 2:
      return dynamic_cast<const ShAttachment*>(&item) != nullptr;
    case 3:
      return dynamic_cast<const ShConsumable*>(&item) != nullptr;
    case 4:
      return dynamic_cast<const ShWearable*>(&item) != nullptr;
    case 5:
      return dynamic_cast<const ShProjectile*>(&item) != nullptr;
    default:
      return true;
  }
}

void MyInventory::Build(ui::Element& parent) {
  auto* pane = parent.Add<ui::Element>("MyInventory");
  pane->anchorMin = {0, 0};
  // The pane takes the left 0.4 of the parent, and the main pane starts at the same fraction. In a
  // parent 1000 wide this one runs from 16 to 392 (400 - 24 = 376 wide) and the main one from 408
  // to 984, so the gaps are 16 throughout.
  pane->anchorMax = {0.4f, 1};
  pane->pivot = {0, 0};
  pane->anchoredPosition = {16, 16};
  pane->sizeDelta = {-24, -32};
  pane->background = {0.07f, 0.09f, 0.12f, 0.94f};
  auto* heading = pane->Add<ui::Label>("Heading", "Inventory");
  heading->SetFixed(12, 8, 200, 24);
  // The filters: one small button each, in a row under the heading.
  auto* filters = pane->Add<ui::Element>("Filters");
  filters->anchorMin = {0, 0};
  filters->anchorMax = {1, 0};
  filters->pivot = {0, 0};
  filters->anchoredPosition = {8, 36};
  filters->sizeDelta = {-16, 54};
  filters->layout.kind = ui::LayoutGroup::Kind::Grid;
  filters->layout.constraintCount = 3;
  filters->layout.padding = 0;
  filters->layout.spacing = 2;
  filters->layout.cellSize = {112, 26};
  for (size_t i = 0; i < typeList.size(); ++i) {
    const int index = static_cast<int>(i);
    // Each button captures its own index by value, and its place in filterButtons equals that
    // index; TypeFilter relies on this to light the right one.
    filterButtons.push_back(
        filters->Add<ui::Button>(typeList[i], typeList[i], [this, index] { TypeFilter(index); }));
    // The first button stays bright because typeFilterIndex starts at 0.
    if (i != 0) filterButtons.back()->colorMultiplier = {0.7f, 0.7f, 0.7f, 1};
  }
  auto* scroll = pane->Add<ui::ScrollView>("Items");
  scroll->SetStretch();
  scroll->anchoredPosition = {8, 94};
  // The list starts 94 down and is 130 shorter than the pane, which leaves 36 at the bottom for
  // the weight line.
  scroll->sizeDelta = {-16, -130};
  scroll->layout.kind = ui::LayoutGroup::Kind::Grid;
  scroll->layout.constraintCount = 4;
  scroll->layout.cellSize = {72, 72};
  myInventoryPanel = gridLayoutGroup = scroll;
  weightText = pane->Add<ui::Label>("Weight");
  weightText->anchorMin = {0, 1};
  weightText->anchorMax = {1, 1};
  weightText->pivot = {0, 1};
  weightText->anchoredPosition = {12, -6};
  weightText->sizeDelta = {-24, 22};
}

void MyInventory::TypeFilter(int index) {
  typeFilterIndex = index;
  for (size_t i = 0; i < filterButtons.size(); ++i)
    filterButtons[i]->colorMultiplier =
        static_cast<int>(i) == index ? ui::Color{1, 1, 1, 1} : ui::Color{0.7f, 0.7f, 0.7f, 1};
  // Before Initialize has set the menu, only the choice and the colours change. With a menu both
  // panes are rebuilt, though the filter affects the own one alone.
  if (inventoryMenu) {
    inventoryMenu->ClearButtons();
    inventoryMenu->FillButtons();
  }
}

// The menu.

int32_t InventoryMenu::IndexOf(const InventoryItem& slot) {
  // A slot whose item is gone gives 0, the same number that the fill methods take as every item.
  const ShItem* item = slot.item.Get();
  return item ? Util::GetPrefabIndex(*item->Go()) : 0;
}

void InventoryMenu::BuildTemplate() {
  root->SetStretch();
  myInventory.Build(*root);
  mainRect = root->Add<ui::Element>("Main");
  mainRect->anchorMin = {0.4f, 0};
  mainRect->anchorMax = {1, 1};
  mainRect->pivot = {0, 0};
  mainRect->anchoredPosition = {8, 16};
  mainRect->sizeDelta = {-24, -32};
  mainRect->background = {0.07f, 0.09f, 0.12f, 0.94f};
  // Left empty here: several kinds write their title on the first fill, and only if it is still
  // empty.
  title = mainRect->Add<ui::Label>("Title");
  title->SetFixed(12, 8, 300, 24);
  auto* close = mainRect->Add<ui::Button>("Close", "X", [this] { CloseMenu(); });
  close->anchorMin = close->anchorMax = {1, 0};
  close->pivot = {1, 0};
  close->anchoredPosition = {-8, 6};
  close->sizeDelta = {28, 26};
  // Comes last because the kinds use the title and the frame made above.
  BuildMainPane(*mainRect);
}

// The default is one scrolling grid. A kind that overrides this must set contentPanel itself if
// its FillMainItems adds rows there.
void InventoryMenu::BuildMainPane(ui::Element& rect) {
  auto* scroll = rect.Add<ui::ScrollView>("Items");
  scroll->SetStretch();
  scroll->anchoredPosition = {8, 40};
  scroll->sizeDelta = {-16, -48};
  scroll->layout.kind = ui::LayoutGroup::Kind::Grid;
  scroll->layout.constraintCount = 5;
  scroll->layout.cellSize = {72, 72};
  contentPanel = scroll;
  gridLayoutGroups.push_back(scroll);
}

ui::Button* InventoryMenu::AddControl(ui::Element& parent, const std::string& name,
                                      const std::string& text, std::function<void()> click, float x,
                                      float width) {
  auto* b = parent.Add<ui::Button>(name, text, std::move(click));
  b->SetFixed(x, 36, width, 26);
  return b;
}

void InventoryMenu::Initialize() {
  myPlayer = ui ? ui->clManager().myPlayer.Get() : nullptr;
  // The player and the pane's link to the menu are set before the base starts, so a fill from
  // there on finds both.
  myInventory.Initialize(this);
  gridLayoutGroups.push_back(myInventory.gridLayoutGroup);
  ListMenu::Initialize();
}

ClButton* InventoryMenu::MakeButton(engine::GameObject& object) {
  // AddItem casts the button it gets back to ClItemButton without a check, so a kind that makes
  // another class here would break it.
  return object.AddComponent<ClItemButton>();
}

ClItemButton* InventoryMenu::AddItem(ui::Element* parent, const InventoryItem& slot,
                                     ButtonType type, bool showValue, std::string objectName) {
  const ShItem* item = slot.item.Get();
  // A slot whose item no longer exists gets no row, and callers must expect null.
  if (!item) return nullptr;
  auto info = std::make_shared<ItemButtonInfo>();
  info->parent = parent;
  info->item.invItem = slot;
  info->item.type = type;
  // The sortable name is the default. The equipment menu passes slot numbers instead, so that its
  // rows are named by slot.
  info->item.objectName = objectName.empty() ? item->GetSortableName() : std::move(objectName);
  info->item.myPlayer = ui ? ui->clManager().myPlayer.Get() : nullptr;
  info->showValue = showValue;
  return static_cast<ClItemButton*>(CreateButton(std::move(info)));
}

void InventoryMenu::FillButtons(int32_t itemIndex) {
  UpdateWeightText();
  if (const ShPlayer* p = myPlayer.Get())
    for (const auto& [index, slot] : p->myItems) {
      const ShItem* item = slot.item.Get();
      // The filter also holds for a targeted refresh, so a changed item that the filter hides does
      // not reappear.
      if (!item || !MyInventory::PassesFilter(*item, myInventory.typeFilterIndex)) continue;
      if (itemIndex != 0 && index != itemIndex) continue;
      AddItem(myInventory.myInventoryPanel, slot, myButtonType, false);
    }
  FillMainItems(itemIndex);
  ListMenu::FillButtons();
}

void InventoryMenu::ClearButtons(int32_t itemIndex) {
  // Walks backwards so that an erase moves only rows already checked: removing position 3 of 5
  // shifts 4 down to 3, and the walk goes on at 2. An empty list ends the loop at once.
  for (size_t i = buttonList.size(); i-- > 0;) {
    auto* b = dynamic_cast<ClItemButton*>(buttonList[i].Get());
    if (!b || b->ItemIndex() != itemIndex) continue;
    // The drawn element and the button's object are destroyed separately. The pointers are nulled
    // in between so that the component does not keep pointing at a destroyed element.
    if (b->buttonTransform) b->buttonTransform->Destroy();
    b->buttonTransform = nullptr;
    b->button = nullptr;
    gameObject()->scene()->Destroy(b->gameObject());
    buttonList.erase(buttonList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void InventoryMenu::Refill(int32_t itemIndex) {
  // Index 0 must take the base's way. The targeted ClearButtons compares the index literally and
  // would leave the other rows standing, while FillButtons(0) adds all of them, so the list would
  // double.
  if (itemIndex == 0) {
    ListMenu::Refill();
    return;
  }
  ClearButtons(itemIndex);
  FillButtons(itemIndex);
}

void InventoryMenu::UpdateWeightText() {
  const ShPlayer* p = myPlayer.Get();
  if (!p || !myInventory.weightText) return;
  myInventory.weightText->SetText(Util::ToStringSafe(p->weight) + "/" +
                                  Util::ToStringSafe(p->weightLimit) + " kg");
  // Exactly at the limit is still white: 40/40 stays white, 40.5/40 turns red.
  myInventory.weightText->color =
      p->weight > p->weightLimit ? ui::Color{1, 0, 0, 1} : ui::Color{1, 1, 1, 1};
}

void InventoryMenu::AmountPanel(std::function<void()> okAction) {
  // One window at a time: a second request is dropped while the first is open.
  if (currentAmountPanel || !host) return;
  // The qualified name is needed because this method hides the class of the same name.
  auto* panel = host->ShowPanel<qw::AmountPanel>(this, "AmountPanel");
  // The action belongs to the item view of the row whose menu asked; a
  // refresh may remove that row (and its view) while the window is open,
  // and then the window's OK only closes it.
  ActionMenu* asking = ui ? ui->currentActionMenu.Get() : nullptr;
  if (asking) {
    // The action menu's target is copied into the click, so the check still works once that menu
    // has closed.
    panel->okayButton->onClick.push_back([this, owner = asking->target, ok = std::move(okAction)] {
      if (owner.Get())
        ok();
      else
        DestroyAmountPanel();
    });
  } else {
    panel->okayButton->onClick.push_back(std::move(okAction));
  }
  currentAmountPanel = panel;
  host->canvas().SetSelected(panel->inputField);
}

// Reads the text at the moment of the call and gives 0 without a window, so an OK action must take
// the amount before it calls DestroyAmountPanel.
int InventoryMenu::CurrentAmount() const {
  const qw::AmountPanel* panel = currentAmountPanel.Get();
  return panel ? Util::TryParseInt(panel->inputField->text()) : 0;
}

void InventoryMenu::DestroyAmountPanel() {
  if (qw::AmountPanel* panel = currentAmountPanel.Get()) panel->Cancel();
  // Emptied at once so that the next request is not turned away by the check in AmountPanel.
  currentAmountPanel.Reset();
}

void InventoryMenu::CloseMenu(bool manual) {
  // Sent before the teardown, while the menu still has the interface that Send needs. A close that
  // calls DestroyMenu directly sends nothing.
  Send(msg::sv::StopInventory{});
  DestroyMenu(manual);
}

void InventoryMenu::DestroyMenu(bool manual) {
  // Item buttons go before the tree they are drawn in.
  ListMenu::ClearButtons();
  // The player is found before the base teardown, since the menu's own members are not read after
  // it. If the handle is empty, the manager's current player is used, so the other side's lists
  // are still cleared.
  ShPlayer* p = myPlayer.Get();
  if (!p && ui) p = ui->clManager().myPlayer.Get();
  GameListMenu::DestroyMenu(manual);
  // The other side's lists come again from the server next time.
  if (ShEntity* other = p ? p->otherEntity.Get() : nullptr) {
    // Runs for each kind that reaches this method, the equipment menu included, whenever the
    // player has an other entity.
    other->myItems.clear();
    other->tradeItems.clear();
  }
}

std::vector<std::string> InventoryMenu::Names(const ui::Element& pane) {
  std::vector<std::string> names;
  for (const auto& c : pane.children())
    if (!c->destroyed()) names.push_back(c->name);
  return names;
}

// The kinds.

void EquipmentMenu::BuildMainPane(ui::Element& rect) {
  static constexpr const char* slotNames[slotCount] = {"Primary", "Secondary"};
  // Panel i shows the player's binding i. The headings stand at 40 and 150 and the panels at 62 to
  // 146 and 172 to 256, which is why the worn label starts at 260. A third slot would need
  // everything below moved.
  for (int i = 0; i < slotCount; ++i) {
    auto* heading = rect.Add<ui::Label>(std::string(slotNames[i]) + "Label", slotNames[i]);
    heading->SetFixed(12, 40 + static_cast<float>(i) * 110, 200, 22);
    auto* panel = rect.Add<ui::Element>(slotNames[i]);
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 0};
    panel->pivot = {0, 0};
    panel->anchoredPosition = {8, 62 + static_cast<float>(i) * 110};
    panel->sizeDelta = {-16, 84};
    panel->background = {1, 1, 1, 0.04f};
    panel->layout.kind = ui::LayoutGroup::Kind::Grid;
    panel->layout.constraintCount = 5;
    panel->layout.cellSize = {72, 72};
    equipmentPanels[static_cast<size_t>(i)] = panel;
  }
  auto* worn = rect.Add<ui::Label>("WornLabel", "Worn");
  worn->SetFixed(12, 260, 200, 22);
  auto* scroll = rect.Add<ui::ScrollView>("Items");
  scroll->SetStretch();
  scroll->anchoredPosition = {8, 282};
  // The list starts at 282 and is 330 shorter than the pane, leaving 48 for the armor line and the
  // drop button.
  scroll->sizeDelta = {-16, -330};
  scroll->layout.kind = ui::LayoutGroup::Kind::Grid;
  scroll->layout.constraintCount = 5;
  scroll->layout.cellSize = {72, 72};
  contentPanel = scroll;
  armorText = rect.Add<ui::Label>("Armor");
  armorText->anchorMin = {0, 1};
  armorText->anchorMax = {0.5f, 1};
  armorText->pivot = {0, 1};
  armorText->anchoredPosition = {12, -10};
  armorText->sizeDelta = {-12, 24};
  auto* drop = rect.Add<ui::Button>("Drop", "Drop inventory", [this] { DropInventory(); });
  drop->anchorMin = drop->anchorMax = {1, 1};
  drop->pivot = {1, 1};
  drop->anchoredPosition = {-8, -8};
  drop->sizeDelta = {150, 30};
  title->SetText("Equipment");
}

void EquipmentMenu::FillMainItems(int32_t replaceIndex) {
  const ShPlayer* p = myPlayer.Get();
  SceneManager* sm = SceneManager::Current();
  if (!p || !sm) return;
  // Rounded up, so 12.1 shows as 13% and a small remainder never reads as 0%.
  armorText->SetText("Armor: " + std::to_string(static_cast<int>(std::ceil(p->armorLevel))) + "%");
  const auto wanted = [replaceIndex](int32_t index) {
    return replaceIndex == 0 || replaceIndex == index;
  };
  // Bounded by both sizes: bindings beyond the two panels are not shown, and a shorter binding
  // list leaves panels empty.
  for (size_t i = 0; i < equipmentPanels.size() && i < p->bindings.size(); ++i) {
    const Binding& binding = p->bindings[i];
    if (wanted(binding.equipable))
      if (ShItem* bound = sm->GetEntity<ShItem>(binding.equipable))
        AddItem(equipmentPanels[i], InventoryItem(bound, 0, 0), ButtonType::Equipped, false,
                std::to_string(i));
    // Stands outside the test for the equipable, so a refresh of just an attachment finds its row
    // even though the weapon's index does not match.
    for (int32_t index : binding.attachments) {
      if (!wanted(index)) continue;
      auto* attachment = sm->GetEntity<ShAttachment>(index);
      if (!attachment || !attachment->needItem) continue;
      // The name is the slot followed by the attachment type plus one: slot 1 with type 2 gives
      // "13", while the weapon itself is "1" and so sorts first as text.
      AddItem(equipmentPanels[i], InventoryItem(attachment, 0, 0), ButtonType::Equipped, false,
              std::to_string(i) + std::to_string(attachment->AttachmentType() + 1));
    }
  }
  for (size_t type = 0; type < p->curWearables.size(); ++type) {
    ShWearable* w = p->curWearables[type].Get();
    if (!w || !w->needItem) continue;
    // The worn copy's template.
    auto* worn = sm->GetEntity<ShWearable>(Util::GetPrefabIndex(*w->Go()));
    // The row is made from the template, so the index compared is the template's, the same one a
    // targeted refresh passes in.
    if (!worn || !wanted(Util::GetPrefabIndex(*worn->Go()))) continue;
    AddItem(contentPanel, InventoryItem(worn, 0, 0), ButtonType::Equipped, false,
            std::to_string(type));
  }
}

void EquipmentMenu::CloseMenu(bool manual) { DestroyMenu(manual); }

void EquipmentMenu::DropInventory() {
  // The request goes out before the menu is torn down, for the same reason as in CloseMenu.
  Send(msg::sv::Drop{});
  DestroyMenu(false);
}

}  // namespace qw
