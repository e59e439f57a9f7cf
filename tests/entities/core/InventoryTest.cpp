/*
 * Tests inventories from single item changes up to whole blobs, shops, loot and map records. A
 * change made by TransferItem alters the counts, raises events and sends packets to the viewers,
 * and the tests read all three back from the fakes. Blobs hold big-endian numbers while the
 * packets hold little-endian ones, hence the two byte helpers. The fixture registers the item
 * class and templates first, since items without a template are not taken in.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/log/Log.h"
#include "entities/core/ShItem.h"
#include "foundation/DeltaInv.h"
#include "foundation/UtilRandom.h"
#include "tests/support/EntityFakes.h"
#include "world/EntityParameters.h"
#include "world/SceneMap.h"
#include "world/Template.h"

namespace qw::test {
namespace {

using Bytes = std::vector<uint8_t>;
using engine::Delivery;

// These run before a fixture has loaded a template, so an index follows from the name alone. That
// is why kNoTemplate can be a usable number with no item behind it.
const int32_t kMoney = Util::GetPrefabIndex("Money");
const int32_t kApple = Util::GetPrefabIndex("Apple");
const int32_t kGun = Util::GetPrefabIndex("Gun");
const int32_t kNoTemplate = Util::GetPrefabIndex("NoSuchItem");

// The shifts work on the unsigned form, so a negative value gives its two's complement bytes.
// Le(120) is 120, 0, 0, 0.
Bytes Le(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
// The byte order of the inventory blobs: Be(5) is 0, 0, 0, 5.
Bytes Be(int32_t v) {
  Bytes b = Le(v);
  return {b[3], b[2], b[1], b[0]};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Items Money (1), Apple (100) and Gun (100); a crate and a shop that deals
// in apples, with two humans A (peer 10) and B (peer 11) as viewers.
struct Inventories : ServerWorldFixture {
  ShPlayer *a = nullptr, *b = nullptr;
  ShEntity *crate = nullptr, *shop = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    // The class must be known before the templates that name it are parsed. The registry is a
    // singleton that outlasts the test, so TearDown takes the class out again.
    TemplateClasses::Instance().Register<ShItem>("Quenwick.Entities.ShItem",
                                                 "Quenwick.Entities.ShMountable");
    for (auto [name, value] : {std::pair{"Money", 1}, {"Apple", 100}, {"Gun", 100}})
      sm->AddToCollections(
          Template::ParseText(std::string(R"({"name": ")") + name +
                                  R"(", "sh": {"class": "ShItem", "properties": {"value": )" +
                                  std::to_string(value) + "}}}",
                              name));
    a = Human("a", 10);
    b = Human("b", 11);
    crate = Make("Crate", Exterior());
    crate->inventoryType = InventoryType::Normal;
    Add(crate);
    shop = Make("Shop", Exterior());
    shop->inventoryType = InventoryType::Shop;
    shop->svEntity->itemOptions = {ItemOption("Apple", 0, 1, 1)};  // deals in apples, stocks none
    Add(shop);
    // The set-up raises events and sends packets of its own. Clearing them last lets a test
    // compare whole lists.
    events.events.clear();
    core->host.sent.clear();
  }
  void TearDown() override {
    TemplateClasses::Instance().Remove("Quenwick.Entities.ShItem");
    ServerWorldFixture::TearDown();
  }
  // Two single bytes come first, then item and amount as little-endian int32.
  static Bytes TransferMessage(uint8_t code, int32_t item, int32_t amount) {
    return Cat({{10, code}, Le(item), Le(amount)});
  }
};

TEST_F(Inventories, TransfersChangeTellViewersAndRaiseEvents) {
  crate->viewers.Add(a);
  const std::string id = "#" + std::to_string(crate->ID), apple = std::to_string(kApple);
  // The cases run in order on one crate, and each starts from the count the last one left: 0, 5,
  // then 3 and at last 0. Reordering them changes the expected counts.
  struct Case {
    const char* name;
    uint8_t code;
    int32_t amount;
    int32_t countAfter;  // apples
    std::vector<int> events;
    std::optional<uint8_t> viewerCode;
  } cases[] = {
      {"add 5", DeltaInv::AddToMe, 5, 5, {202, 205}, DeltaInv::AddToOther},
      {"remove 6 of 5", DeltaInv::RemoveFromMe, 6, 5, {}, std::nullopt},
      {"add 0", DeltaInv::AddToMe, 0, 5, {}, std::nullopt},
      {"add -1", DeltaInv::AddToMe, -1, 5, {}, std::nullopt},
      {"remove 2", DeltaInv::RemoveFromMe, 2, 3, {203, 205}, DeltaInv::RemoveFromOther},
      {"a player's code: no change here",
       DeltaInv::MeToOther,
       2,
       3,
       {205},
       DeltaInv::RemoveFromOther},
      {"a code without viewer form", DeltaInv::OtherToTrade, 2, 3, {205}, std::nullopt},
      {"remove all 3", DeltaInv::RemoveFromMe, 3, 0, {203, 205}, DeltaInv::RemoveFromOther},
  };
  for (const auto& c : cases) {
    events.events.clear();
    core->host.sent.clear();
    crate->TransferItem(c.code, kApple, c.amount, true);
    EXPECT_EQ(crate->MyItemCount(kApple), c.countAfter) << c.name;
    EXPECT_EQ(events.Ids(), c.events) << c.name;
    // A refused transfer raises nothing. Otherwise the last event is 205, with the entity, code,
    // item, amount and dispatch flag as text; it comes even for codes that leave this inventory
    // alone.
    if (!c.events.empty()) {
      EXPECT_EQ(events.events.back().args,
                (std::vector<std::string>{id, "b" + std::to_string(c.code), apple,
                                          std::to_string(c.amount), "true"}))
          << c.name;
    }
    // The viewer gets the change from his own side, so what the crate sees as AddToMe reaches him
    // as AddToOther.
    std::vector<SentPacket> expected;
    if (c.viewerCode)
      expected.push_back(
          {10, Delivery::Reliable, TransferMessage(*c.viewerCode, kApple, c.amount)});
    EXPECT_EQ(core->host.sent, expected) << c.name;
  }
  EXPECT_FALSE(crate->HasItem(kApple));  // removing exactly the count deletes the entry
}

TEST_F(Inventories, DirectRemovalDeletesTheEntryAndUnknownItemsAreNotAdded) {
  crate->AddToMyItems(kApple, 2, false);
  // Unlike TransferItem, which refuses to take 6 of 5, the direct call takes what is there: 5 of 2
  // removes the entry and leaves no negative count.
  crate->RemoveFromMyItems(kApple, 5, false);
  EXPECT_FALSE(crate->HasItem(kApple));
  crate->RemoveFromMyItems(kGun, 1, false);  // absent: left alone
  crate->AddToMyItems(kNoTemplate, 3, false);
  EXPECT_TRUE(crate->myItems.empty());
  // Trade items are kept apart from the crate's own. The 4 in trade show neither in MyMoneyCount
  // nor in the value, which is 7 + 200 = 207.
  crate->AddToTradeItems(kMoney, 4);
  EXPECT_EQ(crate->TradeMoneyCount(), 4);
  crate->AddToMyItems(kMoney, 7, false);
  crate->AddToMyItems(kApple, 2, false);
  EXPECT_EQ(crate->MyMoneyCount(), 7);
  EXPECT_EQ(crate->InventoryValue(), 7 * 1 + 2 * 100);
}

TEST_F(Inventories, AnAddPastTheLargestInt32IsRefusedInsteadOfWrapping) {
  crate->AddToMyItems(kMoney, 2147483000, false);
  // The sum would be 4294966000, past 2147483647. The whole add is dropped, not cut down to fit,
  // so the count stays as it was.
  crate->AddToMyItems(kMoney, 2147483000, false);
  EXPECT_EQ(crate->MyMoneyCount(), 2147483000);
  // Adds 647, which lands exactly on the limit and is still accepted.
  crate->AddToMyItems(kMoney, std::numeric_limits<int32_t>::max() - 2147483000, false);
  EXPECT_EQ(crate->MyMoneyCount(), std::numeric_limits<int32_t>::max());
}

TEST_F(Inventories, AShopTellsItsNewPriceToEveryViewerTheIgnoredOneToo) {
  shop->viewers.Add(a);
  shop->viewers.Add(b);
  // The stock goes in before the delta is sent, as the expected price of 120 belongs to 9 apples.
  shop->AddToMyItems(kApple, 9, false);
  core->host.sent.clear();
  // Passing a as the ignored viewer holds back only the transfer message. The price still goes to
  // him, or his view of the shop would keep the old one.
  shop->SendViewerDelta(DeltaInv::AddToOther, kApple, 9, a);
  Bytes price = Cat({{23}, Le(kApple), Le(120)});  // 150 at stock 9
  EXPECT_EQ(core->host.sent,
            (std::vector<SentPacket>{{11, Delivery::Reliable, TransferMessage(3, kApple, 9)},
                                     {10, Delivery::Reliable, price},
                                     {11, Delivery::Reliable, price}}));
  // Items the shop does not deal in bring no price update.
  core->host.sent.clear();
  shop->AddToMyItems(kGun, 1, false);
  shop->SendViewerDelta(DeltaInv::Null, kGun, 1, nullptr);
  EXPECT_TRUE(core->host.sent.empty());
}

TEST_F(Inventories, TradePricesFallSlowlyWithTheStock) {
  // The table fits value * (count + 1)^-0.1, times 1.5 with markup, rounded up. For 100 at stock 9
  // that is 79.4, so 80, and with markup 119.1, so 120. Rounding up keeps an item of value 1 from
  // becoming free, while value 0 stays 0.
  struct Case {
    int value, count;
    bool markup;
    int price;
  } cases[] = {{100, 0, false, 100}, {100, 1, false, 94},   {100, 9, false, 80},
               {100, 99, false, 64}, {100, 999, false, 51}, {100, 0, true, 150},
               {100, 1, true, 140},  {100, 9, true, 120},   {100, 99, true, 95},
               {100, 999, true, 76}, {1, 0, true, 2},       {0, 5, true, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ItemTradeValue(c.value, c.count, c.markup), c.price)
        << c.value << " " << c.count << " " << c.markup;
}

TEST_F(Inventories, BlobLayouts) {
  crate->AddToMyItems(kMoney, 5, false);
  crate->AddToMyItems(kApple, 2, false);
  // An entry takes 8 bytes, index then count, in the order the items were added. The read-back
  // test has apples first and gets them first.
  EXPECT_EQ(crate->SerializeMyItems(), Cat({Be(kMoney), Be(5), Be(kApple), Be(2)}));

  shop->AddToMyItems(kGun, 1, false);  // not dealt in: left out
  shop->AddToMyItems(kMoney, 50, false);
  shop->AddToMyItems(kApple, 1, false);
  SizedArray s = shop->SerializeShop();
  // A shop entry takes 12 bytes: index, count and price. The array has room for the three stocked
  // items, 36 bytes, but the gun is left out, so only 24 count and a reader must go by size. Money
  // is written although the shop has no option for it.
  EXPECT_EQ(s.size, 24);
  ASSERT_EQ(s.array.size(), 36u);
  s.array.resize(24);
  EXPECT_EQ(s.array, Cat({Be(kMoney), Be(50), Be(2), Be(kApple), Be(1), Be(140)}));
}

TEST_F(Inventories, BlobsReadBackAndSkipUnknownItems) {
  Bytes blob = Cat({Be(kApple), Be(3), Be(kNoTemplate), Be(9), Be(kMoney), Be(2)});
  crate->AddToMyItems(kGun, 1, false);
  // Reading replaces the old content, so the gun is gone. The unknown item's 8 bytes are stepped
  // over and the money behind it still arrives.
  crate->DeserializeMyItems(&blob);
  EXPECT_EQ(crate->SerializeMyItems(), Cat({Be(kApple), Be(3), Be(kMoney), Be(2)}));
  EXPECT_TRUE(events.events.size() >= 2);  // added without dispatch
  EXPECT_EQ(events.events.back().args.back(), "false");

  Bytes shopBlob = Cat({Be(kApple), Be(4), Be(77)});
  shop->DeserializeShop(&shopBlob);
  ASSERT_TRUE(shop->HasItem(kApple));
  EXPECT_EQ(shop->myItems.at(kApple).count, 4);
  // The price comes from the blob as sent and is not worked out again from the stock.
  EXPECT_EQ(shop->myItems.at(kApple).currentValue, 77);

  // An empty blob and a null one both clear the inventory.
  Bytes empty;
  crate->DeserializeMyItems(&empty);
  EXPECT_TRUE(crate->myItems.empty());
  crate->AddToMyItems(kApple, 1, false);
  crate->DeserializeMyItems(nullptr);
  EXPECT_TRUE(crate->myItems.empty());
}

TEST_F(Inventories, AMalformedBlobIsRefusedWhole) {
  crate->AddToMyItems(kGun, 1, false);
  // Twelve bytes would make one shop entry, but here they are one and a half entries of 8.
  Bytes partial = Cat({Be(kApple), Be(3), Be(kMoney)});  // 12 bytes
  EXPECT_THROW(crate->DeserializeMyItems(&partial), InventoryBlobError);
  // The length is checked before the old items are cleared, so a refused blob leaves the gun in
  // place.
  EXPECT_EQ(crate->SerializeMyItems(), Cat({Be(kGun), Be(1)}));
  Bytes shopPartial = Cat({Be(kApple), Be(3)});
  EXPECT_THROW(shop->DeserializeShop(&shopPartial), InventoryBlobError);
}

TEST_F(Inventories, LootRollsCountsAndChances) {
  // The upper count is exclusive unless it equals the lower one: 0 to 1 gives 0, and 3 to 3 gives
  // 3. Chance 0 gives nothing, whatever the counts.
  struct Case {
    float chance;
    int minCount, maxCount;
    int expected;
  } cases[] = {{1, 1, 1, 1}, {1, 0, 1, 0}, {0, 5, 5, 0}, {1, 3, 3, 3}};
  for (const auto& c : cases) {
    crate->myItems.clear();
    crate->svEntity->AddItemOptions({ItemOption("Apple", c.chance, c.minCount, c.maxCount)});
    EXPECT_EQ(crate->MyItemCount(kApple), c.expected)
        << c.chance << " " << c.minCount << " " << c.maxCount;
  }
  Util::SeedRandom(3);
  for (int i = 0; i < 50; ++i) {
    crate->myItems.clear();
    crate->svEntity->AddItemOptions({ItemOption("Apple", 1, 2, 5)});
    EXPECT_GE(crate->MyItemCount(kApple), 2);
    // A roll from 2 to 5 may give 2, 3 or 4, but not 5.
    EXPECT_LT(crate->MyItemCount(kApple), 5);
  }
}

TEST_F(Inventories, NewInventoriesGetLootOnlyOutsideApartments) {
  ShEntity* outside = Make("Locker", Exterior());
  outside->inventoryType = InventoryType::Normal;
  // Loot is rolled while the entity is added, so the options have to be in place before Add.
  outside->svEntity->itemOptions = {ItemOption("Apple", 1, 2, 2)};
  Add(outside);
  ShEntity* inside = Make("Locker", Apartment());
  inside->inventoryType = InventoryType::Normal;
  inside->svEntity->itemOptions = outside->svEntity->itemOptions;
  Add(inside);
  EXPECT_EQ(outside->MyItemCount(kApple), 2);
  EXPECT_EQ(inside->MyItemCount(kApple), 0);
}

// Lets a test set the answer to InOwnApartment directly, without building an apartment and its
// owner.
class Owner : public ShPlayer {
 public:
  bool own = false;
  bool InOwnApartment() const override { return own; }
};

TEST_F(Inventories, WhoMayViewOrCrack) {
  Owner home, away;
  home.own = true;
  // A locked inventory splits the two rights: the player in his own apartment views it, and anyone
  // else may only crack it. For the other types the apartment makes no difference.
  struct Case {
    InventoryType type;
    bool homeViews, awayViews, homeCracks, awayCracks;
  } cases[] = {{InventoryType::None, false, false, false, false},
               {InventoryType::Normal, true, true, false, false},
               {InventoryType::Locked, true, false, false, true},
               {InventoryType::Shop, false, false, false, false}};
  for (const auto& c : cases) {
    crate->inventoryType = c.type;
    EXPECT_EQ(crate->CanView(&home), c.homeViews) << static_cast<int>(c.type);
    EXPECT_EQ(crate->CanView(&away), c.awayViews) << static_cast<int>(c.type);
    EXPECT_EQ(crate->CanCrack(&home), c.homeCracks) << static_cast<int>(c.type);
    EXPECT_EQ(crate->CanCrack(&away), c.awayCracks) << static_cast<int>(c.type);
  }
}

TEST_F(Inventories, ViewersLeaveAndEmptyBriefcasesGo) {
  ShEntity* briefcase = Make("Briefcase", Exterior());
  briefcase->inventoryType = InventoryType::Normal;
  briefcase->svEntity->destroyEmpty = true;
  Add(briefcase);
  briefcase->AddToMyItems(kApple, 1, false);
  briefcase->viewers.Add(a);
  briefcase->viewers.Add(b);
  a->otherEntity = briefcase;
  // One viewer leaves while another stays and the apple is still inside, so the briefcase must
  // remain.
  briefcase->RemoveViewer(b);
  EXPECT_NE(EntityCollections::FindByID(briefcase->ID), nullptr);
  briefcase->RemoveFromMyItems(kApple, 1, false);
  // Clearing the viewers also closes a's menu and drops his link to the briefcase. b had left
  // before.
  briefcase->ClearAllViewers();
  EXPECT_EQ(static_cast<FakeServerPlayer*>(a->svEntity)->closedMenus, std::vector<std::string>{""});
  EXPECT_FALSE(a->otherEntity);
  briefcase->viewers.Add(a);
  briefcase->RemoveViewer(a);  // the last viewer leaves it empty
  EXPECT_EQ(EntityCollections::FindByID(briefcase->ID), nullptr);
}

TEST_F(Inventories, TheMapRecordCarriesDataAndLootByItemName) {
  crate->svEntity->data = "night shift";
  // No template bears the name Gone. The record still carries that option, and it is dropped with
  // a log line only when the record is applied.
  crate->svEntity->itemOptions = {ItemOption("Money", 0.5f, 1, 10), ItemOption("Gone", 1, 1, 1)};
  auto record = crate->Parameters();
  auto* entityRecord = dynamic_cast<EntityParameters*>(record.get());
  ASSERT_NE(entityRecord, nullptr);
  EXPECT_EQ(entityRecord->data, "night shift");
  ASSERT_EQ(entityRecord->itemOptions.size(), 2u);
  EXPECT_EQ(entityRecord->itemOptions[0].optionIndex, kMoney);

  ShEntity* copy = Make("Crate", Exterior());
  copy->inventoryType = InventoryType::Normal;
  // The capture must exist before ApplyParameters, which writes the complaint about the unknown
  // item.
  engine::LogCapture log;
  copy->ApplyParameters(*record, SceneMap::Of(*sm));
  EXPECT_EQ(copy->svEntity->data, "night shift");
  EXPECT_EQ(copy->svEntity->itemOptions, std::vector<ItemOption>{ItemOption("Money", 0.5f, 1, 10)});
  EXPECT_TRUE(log.Contains("[SM] Invalid inventory item: Crate"));

  // Without an inventory the loot stays out of the record.
  b->svEntity->itemOptions = {ItemOption("Money", 1, 1, 1)};
  auto playerRecord = b->Parameters();
  EXPECT_TRUE(dynamic_cast<EntityParameters*>(playerRecord.get())->itemOptions.empty());
}

}  // namespace
}  // namespace qw::test
