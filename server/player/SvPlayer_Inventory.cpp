// SvPlayer: the inventories a player opens (views, dropped briefcases,
// searches, shops), the moves within them with the shop's prices, the
// shopkeeper's restock, collecting world objects and closing what is open.
// Every move goes through the player's TransferItem, which checks what is
// held and tells the clients; the checks here decide whether it may run.
#include <cstdint>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWearable.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClientInventory.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"

namespace qw {

namespace {

constexpr float kBriefcaseRay = 10;  // m of ground search below the drop
constexpr int kDefaultLayerMask = 1;
// Kept as 64 bits so that sums compared with it are computed in 64 bits and cannot overflow first.
constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr int kLaw = static_cast<int>(GroupIndex::LawEnforcement);

const ShItem* ItemPrototype(std::int32_t index) {
  SceneManager* scene = SceneManager::Current();
  return scene ? scene->GetEntity<ShItem>(index) : nullptr;
}

// A count that stays an int32 after adding n.
bool Fits(std::int64_t held, std::int64_t n) { return held + n <= kIntMax; }

}  // namespace

// ---- open modes -------------------------------------------------------------------------

SvPlayer::InventoryMode SvPlayer::OpenMode() const {
  // The mode counts only while the entity it was recorded for is still the open one. If A was
  // opened for a search and otherEntity then becomes B without SetOpenMode, the answer is None and
  // SvTransferSearch refuses.
  const ShEntity* open = player ? player->otherEntity.Get() : nullptr;
  return open && open == openModeEntity_.Get() ? openMode_ : InventoryMode::None;
}

// Records the current otherEntity along with the mode, so it has to be called after otherEntity is
// assigned.
void SvPlayer::SetOpenMode(InventoryMode mode) {
  openMode_ = mode;
  openModeEntity_ = mode == InventoryMode::None ? nullptr : player->otherEntity.Get();
}

// ---- opening ----------------------------------------------------------------------------

void SvPlayer::SvView(std::int32_t otherID, bool force) {
  ShEntity* other = EntityCollections::FindByID(otherID);
  if (!other || other == player) return;
  // Force skips the CanView permission only; the player must be in range either way.
  if (!force && !other->CanView(player)) return;
  if (!player->InActionRange(*other)) return;
  // A player has one entity open: what was open before is closed first, so
  // a trade left behind gives its offers back.
  if (player->otherEntity.Get() != other) CloseOpenEntity();
  // Assigned after CloseOpenEntity, which resets otherEntity, and before SetOpenMode, which reads
  // it.
  player->otherEntity = other;
  other->viewers.Add(player);
  SetOpenMode(InventoryMode::View);
  const std::vector<std::uint8_t> blob = other->SerializeMyItems();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::View{other->ID, blob});
}

// Picks a random briefcase template and places it on the ground below the player. It returns null
// when there is no template or no ground within reach, and SvDrop then opens nothing.
ShEntity* SvPlayer::SpawnBriefcase() {
  SvManager* manager = Manager();
  SceneManager* scene = SceneManager::Current();
  if (!manager || !scene || manager->briefcaseTemplates.empty()) return nullptr;
  // The ray starts one unit above the player's position, so ground level with that position still
  // lies in front of it.
  const engine::Vector3 from = player->GetPosition() + engine::Vector3::Up();
  const auto hit =
      engine::Physics::Raycast(*player->gameObject()->scene(), from, engine::Vector3::Down(),
                               kBriefcaseRay, kDefaultLayerMask);
  if (!hit) return nullptr;
  // The upper bound passed is the size itself, so this relies on RandomRange excluding it. The
  // emptiness check above keeps the range valid.
  const std::string& name = manager->briefcaseTemplates[static_cast<std::size_t>(
      Util::RandomRange(0, static_cast<int>(manager->briefcaseTemplates.size())))];
  const auto briefcase = scene->GetEntity(name);
  if (!briefcase) {
    engine::Log::Warn("[SVR] No briefcase template \"{0}\"", name);
    return nullptr;
  }
  // The briefcase faces the way the player does, while the hit normal tilts it to lie flat on a
  // slope.
  const engine::Vector3 forward = player->MainT()->forward();
  return manager->AddNewEntity(briefcase, player->GetPlace(), hit->point,
                               engine::Quaternion::LookRotation(forward, hit->normal), false);
}

// Moves no items itself. It opens the new briefcase in View mode, and SvTransferView then does the
// moves. It is refused while anyone views the player's own inventory.
void SvPlayer::SvDrop() {
  if (player->InventoryLocked() || !player->viewers.empty()) return;
  ShEntity* briefcase = SpawnBriefcase();
  if (!briefcase) return;
  player->otherEntity = briefcase;
  briefcase->viewers.Add(player);
  SetOpenMode(InventoryMode::View);
  const std::vector<std::uint8_t> blob = briefcase->SerializeMyItems();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::View{briefcase->ID, blob});
}

void SvPlayer::SvSearch(std::int32_t searcheeID) {
  if (player->InventoryLocked()) return;
  ShPlayer* searchee = EntityCollections::FindByID<ShPlayer>(searcheeID);
  if (!searchee || searchee == player || !searchee->IsSearchable() ||
      !player->InActionRange(*searchee))
    return;
  // The searched player's open inventory and minigame are stopped before the searcher becomes a
  // viewer. Stopping an inventory clears the viewers, as StopInventory shows, and would otherwise
  // remove the searcher again.
  if (ServerPlayerService* s = searchee->svPlayer) {
    if (searchee->otherEntity.Get()) s->SvStopInventory(true);
    s->SvMinigameStop(true);
  }
  player->otherEntity = searchee;
  searchee->viewers.Add(player);
  SetOpenMode(InventoryMode::Search);
  const std::vector<std::uint8_t> blob = searchee->SerializeMyItems();
  Send(SvSendType::Self, Channel::Reliable, msg::cl::Searching{searchee->ID, blob});
  // Sent only when the first viewer arrives; a second searcher does not trigger it again.
  if (searchee->isHuman && searchee->viewers.Count() == 1 && searchee->svEntity)
    searchee->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::ShowSearchedInventory{});

  // Contraband is looked for only when law enforcement searches someone who is neither in that
  // group nor a shop.
  if (JobGroupIndex() != kLaw || GroupOf(searchee) == kLaw || searchee->Shop()) return;
  for (const auto& [index, entry] : searchee->myItems) {
    const ShItem* item = entry.item.Get();
    if (!item || !item->illegal) continue;
    // An illegal item is excused by carrying its licence. One without a licence name can never be
    // excused.
    if (!item->license.empty() && searchee->HasItem(Util::GetPrefabIndex(item->license))) continue;
    if (SvPlayer* s = SvPlayer::Of(searchee))
      s->SvAddCrime(CrimeIndex::Contraband, static_cast<ShEntity*>(nullptr));
    SendGameMessage("Contraband Found - Take unlicensed items");
    // The first unlicensed item ends the loop, so a search adds at most one contraband crime
    // however many such items there are.
    break;
  }
}

void SvPlayer::SvShop(std::int32_t shopID) {
  if (player->InventoryLocked()) return;
  ShEntity* shop = EntityCollections::FindByID(shopID);
  if (!shop || shop == player || !shop->Shop() || !shop->svEntity || !player->InActionRange(*shop))
    return;
  // The shop decides whether to serve; a shopkeeper with a target, for instance, returns without
  // opening. The mode is therefore set only if the shop really is the open entity afterwards.
  shop->svEntity->Shop(player);
  if (player->otherEntity.Get() == shop) SetOpenMode(InventoryMode::Shop);
}

// The player as shopkeeper. With a locked inventory or a target it does not serve; otherwise it
// leaves its current state before the base class opens the shop.
void SvPlayer::Shop(ShPlayer* customer) {
  if (player->InventoryLocked() || targetEntity.Get()) return;
  SetState(static_cast<int>(StateIndex::Null));
  SvMovable::Shop(customer);
}

// ---- moves ------------------------------------------------------------------------------

void SvPlayer::SvTransferView(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount) {
  // Only the two moves between the player and the open entity pass. Other types, such as AddToMe,
  // would change stock without a counterpart on the other side.
  if (deltaType != DeltaInv::MeToOther && deltaType != DeltaInv::OtherToMe) return;
  const ShEntity* other = player->otherEntity.Get();
  // Shops are excluded so that goods cannot leave without payment, and the mode check keeps a
  // searched player's items out of this path.
  if (!other || other->Shop() || OpenMode() != InventoryMode::View) return;
  player->TransferItem(deltaType, itemIndex, amount, true);
}

void SvPlayer::SvTransferSearch(std::uint8_t deltaType, std::int32_t itemIndex,
                                std::int32_t amount) {
  // A search only takes: nothing can be put into the searched inventory this way.
  if (deltaType != DeltaInv::StealFromOther) return;
  const ShEntity* other = player->otherEntity.Get();
  if (!other || other->Shop() || OpenMode() != InventoryMode::Search) return;
  player->TransferItem(deltaType, itemIndex, amount, true);
}

// Prices each unit at the stock it would meet, since the trade value depends on the count. With a
// stock of 10 and three units, buying prices them at 10, 9 and 8, selling at 10, 11 and 12. The
// result is empty when a count leaves the 32-bit range or the sum passes the limit.
std::optional<std::int32_t> SvPlayer::ShopPrice(std::int32_t value, std::int32_t stock,
                                                std::int32_t n, bool buying, std::int32_t limit) {
  std::int64_t sum = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t count = buying ? stock - k : stock + k;
    if (count < 0 || count > kIntMax) return std::nullopt;
    sum += ItemTradeValue(value, static_cast<std::int32_t>(count), buying);
    if (sum > limit) return std::nullopt;
  }
  // The sum never got past the limit, itself an int32, so the cast does not cut it.
  return static_cast<std::int32_t>(sum);
}

void SvPlayer::SvTransferShop(std::uint8_t deltaType, std::int32_t itemIndex, std::int32_t amount) {
  if (deltaType != DeltaInv::MeToOther && deltaType != DeltaInv::OtherToMe) return;
  ShEntity* shop = player->otherEntity.Get();
  const ShItem* item = ItemPrototype(itemIndex);
  // Only a shop opened as a shop trades.
  if (!shop || !shop->Shop() || OpenMode() != InventoryMode::Shop || !item ||
      !shop->ShopCanBuy(itemIndex)) {
    SendGameMessage("Not suitable");
    return;
  }
  const bool buying = deltaType == DeltaInv::OtherToMe;
  // Goods and money run in opposite directions, so whoever pays also receives the goods. When
  // buying, the shop sells and the player pays; when selling, the roles swap.
  ShEntity& seller = buying ? *shop : static_cast<ShEntity&>(*player);
  ShEntity& payer = buying ? static_cast<ShEntity&>(*player) : *shop;
  ShEntity& receiver = payer;
  if (seller.MyItemCount(itemIndex) < amount) {
    SendGameMessage("Unable");
    return;
  }
  // A zero or negative amount passes the stock check above, so it is stopped here before pricing.
  if (amount <= 0) return;
  // Pricing stops once the sum passes what the payer holds; counts that
  // would leave the 32-bit range are refused like a lack of money.
  const auto price =
      ShopPrice(item->value, shop->MyItemCount(itemIndex), amount, buying, payer.MyMoneyCount());
  // Both receiving sides are checked before anything moves. A receiver holding 2147483640 cannot
  // take 10 more, because the result would exceed 2147483647.
  if (!price || !Fits(receiver.MyItemCount(itemIndex), amount) ||
      !Fits(seller.MyMoneyCount(), *price)) {
    SendGameMessage("Unable");
    return;
  }
  // The price was fixed beforehand, because moving the goods changes the stock it depends on. The
  // money then goes in the inverse direction of the goods.
  player->TransferItem(deltaType, itemIndex, amount, true);
  player->TransferMoney(DeltaInv::Inverse(deltaType), *price, true);
}

// Answers only for an open, living player who keeps a shop; for any other open entity nothing is
// sent.
void SvPlayer::SvGetItemValue(std::int32_t itemIndex) {
  const ShEntity* open = player->otherEntity.Get();
  const ShPlayer* keeper = open ? open->Player() : nullptr;
  if (!keeper || keeper->IsDead() || !keeper->Shop()) return;
  SendGameMessage("$" + std::to_string(keeper->GetMyItemValue(ItemPrototype(itemIndex))));
}

// ---- restock ------------------------------------------------------------------------------

void SvPlayer::RestockAmount(float amount) {
  if (!player->IsMobile()) return;
  SvMovable::RestockAmount(amount);
  // Start and end rank are the same, so only the current rank's items are topped up, and free of
  // charge.
  if (job && job->info) AddJobItems(*job->info, player->rank, player->rank, false);
  if (!defaultItems) return;
  const ShManager* shared = ShManager::Current();
  SceneManager* scene = SceneManager::Current();
  // Wearing changes no stock, but the keys are copied all the same.
  std::vector<std::int32_t> stock;
  for (const auto& [index, entry] : *defaultItems) stock.push_back(index);
  for (std::int32_t index : stock) {
    const ShWearable* wearable = scene ? scene->GetEntity<ShWearable>(index) : nullptr;
    if (!wearable || !player->CanWear(wearable)) continue;
    const int slot = wearable->Slot();
    const auto& empty = shared ? shared->nullWearable[static_cast<std::size_t>(slot)] : nullptr;
    // A slot counts as empty when it holds 0 or the slot's null wearable. Anything else the player
    // wears is left on.
    const std::int32_t worn = player->WornIndex(slot);
    if (worn == 0 || (empty && worn == Util::GetPrefabIndex(empty->name()))) SvSetWearable(index);
  }
}

// ---- collecting -------------------------------------------------------------------------

void SvPlayer::CollectItem(const ShItem& collectedItem, std::int32_t count) {
  // A template's prototype carries no index of its own: the name gives it.
  if (collectedItem.needItem)
    player->TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex(*collectedItem.Go()), count, true);
}

void SvPlayer::SvCollect(std::int32_t collectedID, bool consume) {
  ShEntity* collected = EntityCollections::FindByID(collectedID);
  if (!collected || collected == player || !player->CanCollectEntity(*collected) ||
      !player->InActionRange(*collected))
    return;
  // The object is destroyed at the end, so one that still holds items is refused.
  if (collected->HasInventory() && !collected->myItems.empty()) {
    SendGameMessage("Must be empty to collect");
    return;
  }
  // A request to consume something that is not consumable falls through to ordinary collecting.
  auto* consumable = consume ? dynamic_cast<ShConsumable*>(collected) : nullptr;
  if (consumable) {
    // If consuming fails the object stays in the world and no theft is recorded.
    if (!SvConsume(consumable, nullptr)) return;
  } else {
    SceneManager* scene = SceneManager::Current();
    const auto& items = collected->CollectedItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::int32_t index = Util::GetPrefabIndex(items[i].itemName);
      const ShItem* item = scene ? scene->GetEntity<ShItem>(index) : nullptr;
      if (!item) continue;
      CollectItem(*item, items[i].count);
      // Only the first listed item is offered to the hands, and only after it was added, because
      // the equip check asks for possession. The quickswitch guard is off here.
      if (i == 0) SvTrySetEquipable(index, false);
    }
  }
  // Taking a respawnable object indoors counts as theft, whether it was consumed or collected. It
  // is checked before Destroy because it reads the object.
  if (collected->svEntity && collected->svEntity->respawnable && !collected->IsOutside())
    SvAddCrime(CrimeIndex::Theft, static_cast<ShEntity*>(nullptr));
  if (!collected->destroyed()) collected->Destroy();
}

// ---- closing ----------------------------------------------------------------------------

void SvPlayer::CloseOpenEntity() {
  // If the other player also has this one open, the two are trading and the trade is ended as not
  // completed. Otherwise this player is merely a viewer and is removed from the list.
  ShEntity* open = player->otherEntity.Get();
  if (ShPlayer* other = open ? open->Player() : nullptr) {
    if (other->otherEntity.Get() == player) {
      FinishTradeComplete(false, other);
    } else {
      other->RemoveViewer(player);
      if (other->viewers.empty() && other->svPlayer) other->svPlayer->DestroyMenu("");
    }
    // An AI player resumes its behaviour only when the last viewer has gone.
    if (!other->isHuman && other->viewers.empty() && other->svPlayer) other->svPlayer->ResetAI();
  } else if (open) {
    open->RemoveViewer(player);
  }
  // Reset last, since the steps above still need to know which entity was open.
  player->otherEntity.Reset();
  SetOpenMode(InventoryMode::None);
}

// Obstruction is considered only when the player had nothing open itself, that is, when it breaks
// off someone else's look into its inventory.
void SvPlayer::StopInventory(bool sendToSelf, bool obstructing) {
  if (player->otherEntity.Get()) {
    CloseOpenEntity();
  } else if (obstructing) {
    // Must run before ClearAllViewers, which empties the list it reads. Several law viewers still
    // add only one crime.
    for (ShPlayer* viewer : player->viewers)
      if (GroupOf(viewer) == kLaw) {
        SvAddCrime(CrimeIndex::Obstruction, static_cast<ShEntity*>(nullptr));
        break;
      }
  }
  player->ClearAllViewers();
  if (sendToSelf) DestroyMenu("");
}

// Removes nothing itself; the items change only through what handles the event.
void SvPlayer::RemoveItemsDeath(bool dropItems) {
  GameEvents::Raise(GameSourceEvent::PlayerRemoveItemsDeath, player, dropItems);
}

void SvPlayer::RemoveItemsJail() {
  GameEvents::Raise(GameSourceEvent::PlayerRemoveItemsJail, player);
}

}  // namespace qw
