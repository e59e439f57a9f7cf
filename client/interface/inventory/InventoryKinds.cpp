// The kinds of inventory menu that show another entity's items, the own
// confiscated items, a shop, a trade and the furniture catalogue.
#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShFurniture.h"
#include "foundation/DeltaInv.h"
#include "foundation/Enums.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerInventory.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// Resolves two handles in turn, so the result is null when the player is gone as well as when no
// other entity is set. It is looked up anew on each fill and not kept, because the entity can
// vanish while the menu is open.
ShEntity* Other(const engine::Handle<ShPlayer>& player) {
  const ShPlayer* p = player.Get();
  return p ? p->otherEntity.Get() : nullptr;
}

}  // namespace

// The viewed entity.

void ViewMenu::FillMainItems(int32_t replaceIndex) {
  // Written only while empty, so a title set before the first fill survives this and later
  // refills.
  if (title->text().empty()) title->SetText("View");
  if (ShEntity* other = Other(myPlayer))
    for (const auto& [index, slot] : other->myItems)
      if (replaceIndex == 0 || replaceIndex == index)
        AddItem(contentPanel, slot, ButtonType::Others, false);
}

// Only the request goes out. Neither item list is changed here, so the rows stay as they are until
// the lists change and the menu is refilled.
void ViewMenu::GiveAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferView{DeltaInv::MeToOther, itemIndex, amount});
}

void ViewMenu::TakeAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferView{DeltaInv::OtherToMe, itemIndex, amount});
}

// The searched player, seen by the searcher.

void SearchingMenu::FillMainItems(int32_t replaceIndex) {
  if (title->text().empty()) title->SetText("Search");
  if (ShEntity* other = Other(myPlayer))
    for (const auto& [index, slot] : other->myItems)
      if (replaceIndex == 0 || replaceIndex == index)
        AddItem(contentPanel, slot, ButtonType::Others, false);
}

// GiveAmount is not overridden, so the base's empty one applies and a search moves items one way
// only.
void SearchingMenu::TakeAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferSearch{DeltaInv::StealFromOther, itemIndex, amount});
}

// What the searcher has taken from the local player.

void SearchedMenu::FillMainItems(int32_t replaceIndex) {
  if (title->text().empty()) title->SetText("Searched");
  // The rows come from the local player's own tradeItems, not from the other entity's lists as in
  // the search above, and their Disabled type sets them apart from the Others rows there.
  if (const ShPlayer* p = myPlayer.Get())
    for (const auto& [index, slot] : p->tradeItems)
      if (replaceIndex == 0 || replaceIndex == index)
        AddItem(contentPanel, slot, ButtonType::Disabled, false);
}

void SearchedMenu::DestroyMenu(bool manual) {
  // The handle is copied before the base tears the menu down, so the clearing below reads nothing
  // from the menu. The base empties the other entity's lists only; without this step the local
  // player's tradeItems would still hold these rows when the next menu reads them.
  engine::Handle<ShPlayer> player = myPlayer;
  InventoryMenu::DestroyMenu(manual);
  if (ShPlayer* p = player.Get()) p->tradeItems.clear();
}

// A shop.

void ShoppingMenu::FillMainItems(int32_t replaceIndex) {
  if (title->text().empty()) title->SetText("Shop");
  ShEntity* other = Other(myPlayer);
  if (!other) return;
  // The shop's money lies among its items like any other slot. Its row is shown without a value:
  // with a money index of 7, slot 7 gets showValue false and slot 8 gets true.
  const int32_t money = other->MoneyIndex();
  for (const auto& [index, slot] : other->myItems)
    if (replaceIndex == 0 || replaceIndex == index)
      AddItem(contentPanel, slot, ButtonType::Buyable, index != money);
}

void ShoppingMenu::GiveAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferShop{DeltaInv::MeToOther, itemIndex, amount});
}

void ShoppingMenu::TakeAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferShop{DeltaInv::OtherToMe, itemIndex, amount});
}

// A trade: the partner's offer above the own.

void TradeMenu::BuildMainPane(ui::Element& rect) {
  title->SetText("Trade");
  // Builds one half of the pane, with y = 0 for the upper and 0.5 for the lower. In a pane 600
  // high the upper list starts at 60 and is 300 - 64 = 236 high, ending at 296. The lower starts
  // at 300 + 28 = 328 and is 300 - 76 = 224 high, ending at 552, which leaves 48 at the bottom for
  // the button. The upper offsets are larger to clear the title.
  auto pane = [&](const char* name, const char* heading, float y) {
    auto* label = rect.Add<ui::Label>(std::string(name) + "Label", heading);
    label->anchorMin = {0, y};
    label->anchorMax = {1, y};
    label->pivot = {0, 0};
    label->anchoredPosition = {12, y == 0 ? 36.0f : 4.0f};
    label->sizeDelta = {-24, 22};
    auto* scroll = rect.Add<ui::ScrollView>(name);
    scroll->anchorMin = {0, y};
    scroll->anchorMax = {1, y + 0.5f};
    scroll->pivot = {0, 0};
    scroll->anchoredPosition = {8, y == 0 ? 60.0f : 28.0f};
    scroll->sizeDelta = {-16, y == 0 ? -64.0f : -76.0f};
    scroll->background = {1, 1, 1, 0.04f};
    scroll->layout.kind = ui::LayoutGroup::Kind::Grid;
    scroll->layout.constraintCount = 5;
    scroll->layout.cellSize = {72, 72};
    return scroll;
  };
  contentPanel = pane("Offer", "Their offer", 0);
  myTradePanel = pane("MyOffer", "Your offer", 0.5f);
  gridLayoutGroups.push_back(contentPanel);
  // The button starts in the finalize stage. SetButtons(false) later turns the same button into
  // the confirm stage, so a trade takes two separate presses.
  confirmButton = rect.Add<ui::Button>("Confirm", "Finalize", [this] { FinalizeTrade(); });
  confirmButton->anchorMin = confirmButton->anchorMax = {1, 1};
  confirmButton->pivot = {1, 1};
  confirmButton->anchoredPosition = {-8, -8};
  confirmButton->sizeDelta = {150, 32};
}

void TradeMenu::Initialize() {
  // The own offer's grid is registered here, the partner's in BuildMainPane. myTradePanel is set
  // there too, so the pane must be built before this runs.
  gridLayoutGroups.push_back(myTradePanel);
  InventoryMenu::Initialize();
}

// One item index can have rows in both offers. A targeted refresh removes that index from every
// pane, so both loops must run to put back whichever rows still exist.
void TradeMenu::FillMainItems(int32_t replaceIndex) {
  if (ShEntity* other = Other(myPlayer))
    for (const auto& [index, slot] : other->tradeItems)
      if (replaceIndex == 0 || replaceIndex == index)
        AddItem(contentPanel, slot, ButtonType::Disabled, false);
  if (const ShPlayer* p = myPlayer.Get())
    for (const auto& [index, slot] : p->tradeItems)
      if (replaceIndex == 0 || replaceIndex == index)
        AddItem(myTradePanel, slot, ButtonType::Others, false);
}

void TradeMenu::GiveAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferTrade{DeltaInv::MeToTrade, itemIndex, amount});
}

void TradeMenu::TakeAmount(int32_t itemIndex, int amount) {
  Send(msg::sv::TransferTrade{DeltaInv::TradeToMe, itemIndex, amount});
}

void TradeMenu::FinalizeTrade() { Send(msg::sv::FinalizeTrade{}); }

void TradeMenu::ConfirmTrade() {
  // The button is disabled before the request is sent, so a second press cannot confirm twice.
  // lockedTrade is set locally at once, without waiting for an answer.
  SetButtons(true);
  if (ShPlayer* p = myPlayer.Get()) p->lockedTrade = true;
  Send(msg::sv::ConfirmTrade{});
}

void TradeMenu::SetButtons(bool waiting) {
  if (!confirmButton) return;
  confirmButton->interactable = !waiting;
  if (waiting) {
    confirmButton->text = "Waiting..";
  } else {
    confirmButton->text = "Confirm";
    // The old actions must go first. Otherwise the finalize action would stay beside the new one,
    // and each further call would add one more ConfirmTrade to a single click.
    confirmButton->onClick.clear();
    confirmButton->onClick.push_back([this] { ConfirmTrade(); });
  }
}

// The furniture catalogue.

bool FurnitureMenu::PassesCategory(engine::GameObject& furniture, int index) {
  // Beds are told from seats by the first seat alone: a mountable whose front seat has the Sleep
  // stance passes 2 and not 1, whatever its other seats are. One without seats passes neither. The
  // tests are independent, so one piece can pass several, such as storage and processor. Index 0
  // and unknown indices pass everything.
  const auto* mountable = furniture.GetComponent<ShMountable>();
  const bool seated = mountable && !mountable->seats.empty();
  const bool sleeps = seated && mountable->seats.front().stanceIndex == StanceIndex::Sleep;
  switch (index) {
    case 1:
      return seated && !sleeps;
    case 2:
      return sleeps;
    case 3: {
      const auto* e = furniture.GetComponent<ShEntity>();
      return e && e->HasInventory();
    }
    case 4:
      return furniture.GetComponent<ShProcessor>() != nullptr;
    case 5:
      return furniture.GetComponent<ShSecurity>() != nullptr;
    default:
      return true;
  }
}

void FurnitureMenu::BuildMainPane(ui::Element& rect) {
  // An alias of the title that BuildTemplate has already made; FillMainItems writes the placed
  // count into it.
  titleText = title;
  static constexpr const char* categories[] = {"All",     "Seats",      "Beds",
                                               "Storage", "Processors", "Security"};
  auto* row = rect.Add<ui::Element>("Categories");
  row->anchorMin = {0, 0};
  row->anchorMax = {1, 0};
  row->pivot = {0, 0};
  row->anchoredPosition = {8, 36};
  row->sizeDelta = {-16, 28};
  row->layout.kind = ui::LayoutGroup::Kind::Grid;
  row->layout.constraintCount = 6;
  row->layout.padding = 0;
  row->layout.spacing = 2;
  row->layout.cellSize = {80, 26};
  // The position in categories is the index handed to PassesCategory, so a label moved or added
  // here needs the matching case there, and the counts of 6 must follow.
  for (int i = 0; i < 6; ++i)
    row->Add<ui::Button>(categories[i], categories[i], [this, i] { CategoryFilter(i); });
  auto* scroll = rect.Add<ui::ScrollView>("Items");
  scroll->SetStretch();
  scroll->anchoredPosition = {8, 68};
  scroll->sizeDelta = {-16, -76};
  scroll->layout.kind = ui::LayoutGroup::Kind::Grid;
  scroll->layout.constraintCount = 5;
  scroll->layout.cellSize = {72, 72};
  contentPanel = scroll;
  gridLayoutGroups.push_back(scroll);
}

// Rebuilds both panes, since the clearing without an index drops the own rows too.
void FurnitureMenu::CategoryFilter(int index) {
  categoryFilterIndex = index;
  ClearButtons();
  FillButtons();
}

void FurnitureMenu::FillMainItems(int32_t replaceIndex) {
  const ShPlayer* p = myPlayer.Get();
  SceneManager* sm = SceneManager::Current();
  if (!p || !sm) return;
  const int placed = p->PlaceItemCount(), limit = p->GetPlaceItemLimit();
  titleText->SetText("Furniture (" + std::to_string(placed) + "/" + std::to_string(limit) + ")");
  // Red from the limit on, not just above it: 9/10 is white, 10/10 is red. The title is renewed on
  // a targeted refresh as well.
  titleText->color = placed < limit ? ui::Color{1, 1, 1, 1} : ui::Color{1, 0, 0, 1};
  // The catalogue is copied first: a prototype built on first use adds
  // nothing to it, but the walk should not depend on that.
  std::vector<int32_t> indices;
  for (const auto& [index, t] : sm->furnitureCollection) indices.push_back(index);
  for (int32_t index : indices) {
    if (replaceIndex != 0 && replaceIndex != index) continue;
    engine::GameObject* o = sm->Prototype(index);
    auto* item = o ? o->GetComponent<ShItem>() : nullptr;
    // Entries without a prototype, or whose prototype is no item, are passed over silently.
    if (!item || !PassesCategory(*o, categoryFilterIndex)) continue;
    // There is no carried slot behind a catalogue row, so one is made up from the prototype with
    // the item's own value, which the row then shows.
    AddItem(contentPanel, InventoryItem(item, 0, item->value), ButtonType::Disabled, true);
  }
}

}  // namespace qw
