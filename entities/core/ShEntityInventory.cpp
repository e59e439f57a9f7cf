// The inventory half of ShEntity: counting, adding and removing with their
// game events, the entity-level transfer, the viewers' updates and the
// inventory and shop blobs.
#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {
// Blob strides in bytes. The writers and readers below put the item index at offset 0, the count
// at 4 and, for shops, the price at 8, so a stride and these offsets must change together.
constexpr size_t kInventoryElement = std::tuple_size_v<decltype(Util::inventoryElement)>;
constexpr size_t kShopElement = std::tuple_size_v<decltype(Util::shopElement)>;

// Null when there is no current scene manager; callers take null as an unknown item and skip it.
ShItem* ItemTemplate(int32_t itemIndex) {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->GetEntity<ShItem>(itemIndex) : nullptr;
}

void PutInt(uint8_t* at, int32_t v) {
  const auto& b = MyConverter::GetBytes(v);
  std::copy(b.begin(), b.end(), at);
}

int32_t GetInt(const uint8_t* at) {
  return MyConverter::ToInt32(std::span<const uint8_t, 4>(at, 4));
}

// The unit price a viewer sees, marked up and based on the stock now held. An entry whose item no
// longer resolves is priced 0.
int ShopValue(const InventoryItem& entry) {
  const ShItem* item = entry.item.Get();
  return item ? item->GetValue(entry.count, true) : 0;
}
}  // namespace

// The added 1 makes the divisor 1 at zero stock. For value 100 with markup, count 0 gives 150;
// count 9 divides 150 by 10^0.1 (about 1.259) and rounds 119.15 up to 120.
int ItemTradeValue(int32_t value, int32_t count, bool markup) {
  float base = markup ? static_cast<float>(value) * 1.5f : static_cast<float>(value);
  float divisor = std::pow(static_cast<float>(count) + 1.0f, 0.1f);
  return static_cast<int>(std::ceil(base / divisor));
}

bool ShEntity::HasItem(const ShItem& item) const { return HasItem(item.index); }

int32_t ShEntity::ItemCount(const Inventory& inventory, int32_t itemIndex) {
  auto it = inventory.find(itemIndex);
  return it == inventory.end() ? 0 : it->second.count;
}

// Widened to 64 bits before adding, so the test itself cannot wrap: 2147483000 held plus 1000 is
// 2147484000, above the 32-bit maximum, and is refused.
bool ShEntity::Fits(const Inventory& inventory, int32_t itemIndex, int32_t amount) {
  return int64_t{ItemCount(inventory, itemIndex)} + amount <= std::numeric_limits<int32_t>::max();
}

bool ShEntity::CanTake(const Inventory& offer) const {
  // Keys are unique within an offer, so testing each entry alone against the own items is enough.
  for (const auto& [key, entry] : offer)
    if (!Fits(myItems, key, entry.count)) return false;
  return true;
}

// Prefers the entity's own manager, then the current one; without a money object on it, the index
// comes from the fixed template name.
int32_t ShEntity::MoneyIndex() const {
  const ShManager* m = manager ? manager : ShManager::Current();
  if (m && m->money) return Util::GetPrefabIndex(m->money->name());
  return Util::GetPrefabIndex(ShManager::kMoney);
}

int32_t ShEntity::MyMoneyCount() const { return MyItemCount(MoneyIndex()); }
int32_t ShEntity::TradeMoneyCount() const { return TradeItemCount(MoneyIndex()); }

// Sums base values, not trade prices, in 64 bits and clamps the result, so a rich inventory
// reports the 32-bit limit instead of wrapping. Entries whose item is gone add nothing.
int32_t ShEntity::InventoryValue() const {
  int64_t sum = 0;
  for (const auto& [key, entry] : myItems)
    if (const ShItem* item = entry.item.Get()) sum += int64_t{entry.count} * item->value;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The item options live on the server half, so on a client this is false for every item.
bool ShEntity::ShopCanBuy(int32_t itemIndex) const {
  if (!svEntity) return false;
  for (const ItemOption& option : svEntity->itemOptions)
    if (Util::GetPrefabIndex(option.itemName) == itemIndex) return true;
  return false;
}

// At this level a shop falls to the default and is refused. A null player passes for a normal
// inventory but not for a locked one.
bool ShEntity::CanView(const ShPlayer* player) const {
  switch (inventoryType) {
    case InventoryType::Normal:
      return true;
    case InventoryType::Locked:
      return player && player->InOwnApartment();
    default:
      return false;
  }
}

// For a locked inventory and a non-null player, the exact opposite of the base CanView.
bool ShEntity::CanCrack(const ShPlayer* player) const {
  return inventoryType == InventoryType::Locked && player && !player->InOwnApartment();
}

void ShEntity::AddToInventory(Inventory& inventory, int32_t itemIndex, int32_t amount) {
  // Callers refuse such a move first; this only keeps a count from wrapping.
  if (amount > 0 && !Fits(inventory, itemIndex, amount)) return;
  // An existing entry grows in place and keeps its position in the order; a new one goes to the
  // end, and only if its template is found.
  if (auto it = inventory.find(itemIndex); it != inventory.end()) {
    it->second.count += amount;
  } else if (ShItem* item = ItemTemplate(itemIndex)) {
    inventory.emplace(itemIndex, InventoryItem(engine::Handle<ShItem>(item), amount, 0));
  }
}

void ShEntity::RemoveFromInventory(Inventory& inventory, int32_t itemIndex, int32_t amount) {
  auto it = inventory.find(itemIndex);
  if (it == inventory.end()) return;
  it->second.count -= amount;
  // An entry leaves once its count drops below 1, so removing 5 from 3 erases it rather than
  // storing -2. HasItem relies on this, as it tests presence only.
  if (it->second.count < 1) inventory.erase(it);
}

void ShEntity::AddToMyItems(int32_t itemIndex, int32_t amount, bool dispatch) {
  AddToInventory(myItems, itemIndex, amount);
  if (ShManager::isServer)
    GameEvents::Raise(GameSourceEvent::EntityAddItem, this, itemIndex, amount, dispatch);
}

void ShEntity::RemoveFromMyItems(int32_t itemIndex, int32_t amount, bool dispatch) {
  RemoveFromInventory(myItems, itemIndex, amount);
  if (ShManager::isServer)
    GameEvents::Raise(GameSourceEvent::EntityRemoveItem, this, itemIndex, amount, dispatch);
}

void ShEntity::TransferItem(uint8_t deltaType, int32_t itemIndex, int32_t amount, bool dispatch) {
  // The direction lies in deltaType, so amounts must be positive. Refusals here and below return
  // before viewers or event handlers hear of anything.
  if (amount <= 0) return;
  if (deltaType == DeltaInv::RemoveFromMe) {
    // All or nothing: with 3 held, a request for 5 moves none.
    if (MyItemCount(itemIndex) < amount) return;
    RemoveFromMyItems(itemIndex, amount, dispatch);
  } else if (deltaType == DeltaInv::AddToMe) {
    if (!Fits(myItems, itemIndex, amount)) return;
    AddToMyItems(itemIndex, amount, dispatch);
  }
  if (!ShManager::isServer) return;
  // Sent after the change, so a shop price worked out there reflects the new stock.
  if (!viewers.empty()) SendViewerDelta(DeltaInv::Viewer(deltaType), itemIndex, amount, nullptr);
  GameEvents::Raise(GameSourceEvent::EntityTransferItem, this, deltaType, itemIndex, amount,
                    dispatch);
}

void ShEntity::TransferMoney(uint8_t deltaType, int32_t amount, bool dispatch) {
  TransferItem(deltaType, MoneyIndex(), amount, dispatch);
}

void ShEntity::SendViewerDelta(uint8_t viewerCode, int32_t itemIndex, int32_t amount,
                               const ShPlayer* ignored) {
  // A Null code skips only the item message; the price update below can still go out.
  if (viewerCode != DeltaInv::Null) {
    for (ShPlayer* viewer : viewers)
      if (viewer != ignored && viewer->svEntity)
        viewer->svEntity->Send(SvSendType::Self, Channel::Reliable,
                               msg::cl::TransferItem{viewerCode, itemIndex, amount});
  }
  // Price follows stock, so every viewer gets the new one, the ignored player included. Once the
  // last unit is gone there is no entry to price and nothing is sent.
  if (Shop() && HasItem(itemIndex) && ShopCanBuy(itemIndex)) {
    int32_t price = ShopValue(myItems.find(itemIndex)->second);
    for (ShPlayer* viewer : viewers)
      if (viewer->svEntity)
        viewer->svEntity->Send(SvSendType::Self, Channel::Reliable,
                               msg::cl::UpdateShopValue{itemIndex, price});
  }
}

// Unlike RemoveViewer, this never destroys an emptied entity. The set is cleared after the loop
// because the loop still walks it.
void ShEntity::ClearAllViewers() {
  for (ShPlayer* viewer : viewers) {
    if (viewer->svEntity && viewer->svEntity->playerService)
      viewer->svEntity->playerService->DestroyMenu("");
    viewer->otherEntity.Reset();
  }
  viewers.Clear();
}

void ShEntity::RemoveViewer(ShPlayer* player) {
  viewers.Remove(player);
  // The last viewer leaving an empty inventory can destroy the entity, so callers should not count
  // on it afterwards.
  if (viewers.empty() && svEntity && svEntity->destroyEmpty && myItems.empty()) Destroy();
}

std::vector<uint8_t> ShEntity::SerializeMyItems() const {
  std::vector<uint8_t> out(kInventoryElement * myItems.size());
  uint8_t* at = out.data();
  for (const auto& [key, entry] : myItems) {
    PutInt(at, key);
    PutInt(at + 4, entry.count);
    at += kInventoryElement;
  }
  return out;
}

// The buffer is sized for the whole inventory, but skipped entries leave its tail unused; the
// written length in the SizedArray marks the valid part.
SizedArray ShEntity::SerializeShop() const {
  std::vector<uint8_t> out(kShopElement * myItems.size());
  int32_t money = MoneyIndex();
  size_t written = 0;
  for (const auto& [key, entry] : myItems) {
    // Money is sent even when it is no trade option, so the blob also shows what the shop holds in
    // cash.
    if (!ShopCanBuy(key) && key != money) continue;
    uint8_t* at = out.data() + written;
    PutInt(at, key);
    PutInt(at + 4, entry.count);
    PutInt(at + 8, ShopValue(entry));
    written += kShopElement;
  }
  return SizedArray(std::move(out), static_cast<int32_t>(written));
}

void ShEntity::DeserializeMyItems(const std::vector<uint8_t>* bytes) {
  // Checked before anything changes, so a bad blob leaves the inventory whole.
  if (bytes && bytes->size() % kInventoryElement != 0)
    throw InventoryBlobError("inventory blob of " + std::to_string(bytes->size()) + " bytes");
  // A null blob means an empty inventory, whereas a malformed one has already thrown. Clearing
  // raises no remove events.
  myItems.clear();
  if (!bytes) return;
  for (size_t at = 0; at < bytes->size(); at += kInventoryElement) {
    int32_t itemIndex = GetInt(bytes->data() + at);
    int32_t count = GetInt(bytes->data() + at + 4);
    // Unknown items are skipped, and repeated elements of one item add up.
    if (ItemTemplate(itemIndex)) AddToMyItems(itemIndex, count, false);
  }
}

void ShEntity::DeserializeShop(const std::vector<uint8_t>* bytes) {
  if (bytes && bytes->size() % kShopElement != 0)
    throw InventoryBlobError("shop blob of " + std::to_string(bytes->size()) + " bytes");
  myItems.clear();
  if (!bytes) return;
  for (size_t at = 0; at < bytes->size(); at += kShopElement) {
    int32_t itemIndex = GetInt(bytes->data() + at);
    int32_t count = GetInt(bytes->data() + at + 4);
    int32_t price = GetInt(bytes->data() + at + 8);
    if (!ItemTemplate(itemIndex)) continue;
    AddToMyItems(itemIndex, count, false);
    // The price is taken from the blob because a client has no item options or stock rules to
    // confirm it with. The entry is looked up again, as the add may have left none.
    if (auto it = myItems.find(itemIndex); it != myItems.end()) it->second.currentValue = price;
  }
}

}  // namespace qw
