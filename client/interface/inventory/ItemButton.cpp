/*
 * Builds and fills the buttons that show items in a pane. BuildTemplate creates the empty cell;
 * Initialize then stores the record, moves the cell to its sorted place and fills in picture,
 * name, count and price, so the cell must exist first. The pointer entering or leaving makes or
 * destroys one tooltip label at the canvas root. GetTargetActionable creates an instance of the
 * item on demand and keeps it in itemInstance for later calls.
 */
#include "client/interface/inventory/ItemButton.h"

#include <algorithm>
#include <cctype>

#include "client/interface/MenuHost.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "entities/core/ClItem.h"
#include "entities/core/ShItem.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// Items write their tooltip colours with a quoted value; the interface's
// labels read them bare.
std::string BareColorTags(std::string text) {
  // The searched text is eight characters long with its quote at offset 7. For <color="red"> the
  // first erase leaves <color=red"> and the second <color=red>. A tag that is never closed loses
  // only its opening quote.
  for (size_t at = text.find("<color=\""); at != std::string::npos;
       at = text.find("<color=\"", at)) {
    text.erase(at + 7, 1);
    // Searched after the first erase, so the position already fits the shortened text.
    const size_t end = text.find('>', at);
    if (end != std::string::npos && end > 0 && text[end - 1] == '"') text.erase(end - 1, 1);
    ++at;
  }
  return text;
}

}  // namespace

bool ClItemButton::NameBefore(const std::string& a, const std::string& b) {
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF, which a signed char gives for bytes above 127.
  const auto fold = [](unsigned char c) { return static_cast<unsigned char>(std::tolower(c)); };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  // Reached when one name is the start of the other, ignoring case: "Box" sorts before "boxes". At
  // equal length the bytes decide, so "Box" (66) precedes "box" (98), and a name never comes
  // before itself.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

int32_t ClItemButton::ItemIndex() const {
  const ShItem* item = itemInfo ? itemInfo->item.invItem.item.Get() : nullptr;
  return item ? Util::GetPrefabIndex(*item->Go()) : 0;
}

void ClItemButton::BuildTemplate(ui::Element& parent) {
  auto* cell = parent.Add<ui::Element>("ItemButton");
  cell->sizeDelta = {0, 72};
  buttonTransform = cell;
  button = cell->Add<ui::Button>("Button");
  button->SetStretch();
  button->onClick.push_back([this] { ShowActionMenu(); });
  button->onPointerEntered = [this] { OnPointerEntered(); };
  button->onPointerLeft = [this] { OnPointerLeft(); };
  image = cell->Add<ui::Image>("Image", ui::Color{0, 0, 0, 0});
  image->SetStretch(8);
  // The picture and the labels lie over the stretched button, so they must let the pointer through
  // to it.
  image->raycastTarget = false;
  nameLabel = cell->Add<ui::Label>("Name");
  nameLabel->anchorMin = {0, 0.5f};
  nameLabel->anchorMax = {1, 0.5f};
  nameLabel->sizeDelta = {-8, 34};
  nameLabel->centered = true;
  nameLabel->outline = true;
  nameLabel->fontSize = 13;
  nameLabel->raycastTarget = false;
  countLabel = cell->Add<ui::Label>("Count");
  countLabel->anchorMin = {0, 0};
  countLabel->anchorMax = {1, 0};
  countLabel->pivot = {0, 0};
  countLabel->anchoredPosition = {4, 2};
  countLabel->sizeDelta = {-8, 18};
  countLabel->outline = true;
  countLabel->raycastTarget = false;
  valueLabel = cell->Add<ui::Label>("Value");
  valueLabel->anchorMin = {0, 1};
  valueLabel->anchorMax = {1, 1};
  valueLabel->pivot = {0, 1};
  valueLabel->anchoredPosition = {4, -2};
  valueLabel->sizeDelta = {-8, 18};
  valueLabel->outline = true;
  valueLabel->color = {0.55f, 1, 0.55f, 1};
  valueLabel->raycastTarget = false;
}

void ClItemButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: callers must pass an ItemButtonInfo.
  itemInfo = std::static_pointer_cast<ItemButtonInfo>(info);
  // Set before the walk below, which compares element names.
  buttonTransform->name = itemInfo->item.objectName;
  // Sorted insertion: before the first sibling that does not come before
  // this one (the button is the last child, so the walk ends at it).
  if (ui::Element* parent = buttonTransform->parent()) {
    int position = 0;
    // With "Apple" and "Pear" present, "Lemon" passes Apple, stops at Pear and gets index 1. A
    // name equal to an existing one goes in front of it.
    for (const auto& child : parent->children()) {
      if (child.get() == buttonTransform || !NameBefore(child->name, buttonTransform->name)) break;
      ++position;
    }
    buttonTransform->SetSiblingIndex(position);
  }
  const InventoryItem& slot = itemInfo->item.invItem;
  SceneManager* sm = SceneManager::Current();
  if (const ShItem* item = slot.item.Get(); item && sm) {
    image->texture = sm->GetSnapshot(*item->Go());
    // The name over the picture: a missing picture still tells items apart.
    nameLabel->SetText(item->itemName);
  }
  if (slot.count > 0) countLabel->SetText(std::to_string(slot.count));
  if (itemInfo->showValue) valueLabel->SetText("$" + std::to_string(slot.currentValue));
}

ClActionable* ClItemButton::GetTargetActionable() {
  if (ClItem* made = itemInstance.Get()) return made;
  SceneManager* sm = SceneManager::Current();
  const int32_t index = ItemIndex();
  // Index 0 means no item, so nothing is looked up or instantiated and the result is null.
  auto t = sm && index != 0 ? sm->GetEntity(index) : nullptr;
  engine::GameObject* o = t ? sm->Instantiate(t, transform(), {}, {}) : nullptr;
  ClItem* cl = o ? o->GetComponent<ClItem>() : nullptr;
  if (!cl) {
    // A copy without a ClItem has no actions to offer and would otherwise stay behind under the
    // button.
    if (o) o->scene()->Destroy(o);
    return nullptr;
  }
  // The interface shows the preview picture; the copy only offers actions.
  std::vector<engine::Renderer*> renderers;
  o->GetComponentsInChildren(renderers, true);
  for (engine::Renderer* r : renderers) r->SetEnabled(false);
  cl->InitializeButton(itemInfo->item);
  itemInstance = cl;
  return cl;
}

void ClItemButton::ShowTooltip() {
  // A tooltip that is already up is kept, so entering twice does not leave a second label behind.
  if (tooltipText || !host || !buttonTransform) return;
  const ShItem* item = itemInfo ? itemInfo->item.invItem.item.Get() : nullptr;
  if (!item) return;
  const ui::Rect& r = buttonTransform->rect();
  auto* tip = host->canvas().root().Add<ui::Label>("Tooltip");
  tip->layer = ui::layers::Tooltip;
  tip->raycastTarget = false;
  tip->wrap = false;
  tip->background = {0.02f, 0.02f, 0.03f, 0.9f};
  tip->SetRichText(BareColorTags(item->GetTooltip()));
  // Measured after the text is set, since the size depends on it.
  const engine::Vector2 size = tip->PreferredSize();
  // For a cell at y 200 and text 20 high the label starts at 172 and is 26 high, ending 2 above
  // the cell. Near the top edge the start is held at 0 and the label may overlap the cell.
  tip->SetFixed(r.x, std::max(0.0f, r.y - size.y - 8), size.x + 12, size.y + 6);
  tooltipText = tip;
}

void ClItemButton::DestroyTooltip() {
  if (tooltipText) tooltipText->Destroy();
  tooltipText = nullptr;
}

void ClItemButton::OnDestroy() {
  // The tooltip hangs on the canvas root, not under the cell, so it does not go away with the
  // cell.
  DestroyTooltip();
  image = nullptr;
  ClButton::OnDestroy();
}

}  // namespace qw
