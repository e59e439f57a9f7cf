// Inventories, shops and trade of the server player on a headless server
// scene with a recording transport: the shop's price table and its
// refusals, moves accepted only in the way the inventory was opened,
// searches with their contraband and obstruction charges, collecting, and
// the trade flows between two humans and with a computer-controlled buyer.
#include <gtest/gtest.h>

#include <limits>

#include "entities/core/ShItem.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ItemClasses.h"
#include "foundation/DeltaInv.h"
#include "server/player/SvPlayer.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw {
namespace {

// These are computed before any SetUp has added a template, and still match the prefabs added
// later, so the index must depend on the name alone. Each name has to agree with its template
// below.
const std::int32_t kMoney = Util::GetPrefabIndex("Money");
const std::int32_t kApple = Util::GetPrefabIndex("Apple");
const std::int32_t kRock = Util::GetPrefabIndex("Rock");
const std::int32_t kWeed = Util::GetPrefabIndex("Weed");
const std::int32_t kLicense = Util::GetPrefabIndex("WeedLicense");
const std::int32_t kSurrender = Util::GetPrefabIndex("Surrender");
// The largest amount of money an inventory can count, used to test sums that would pass the 32-bit
// range.
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// A type for JobType::Of to name. The unnamed namespace keeps it apart from a class of the same
// name in another test source.
class CitizenJob : public Job {};

// Jobs differ here in name and group alone, so what an officer may do in a search and a citizen
// may not comes from these two values.
std::shared_ptr<JobInfo> MakeJob(const char* name, GroupIndex group) {
  return std::make_shared<JobInfo>(JobType::Of<CitizenJob>(), name, name, CharacterType::Human, 0,
                                   group, 0, ColorStruct{1, 1, 1}, 1.0f, 0,
                                   std::vector<Transports>{}, std::vector<Upgrades>{});
}

// A computer-controlled character whose behaviour state the test sets.
class TestNpc : public SvPlayer {
 public:
  // A plain field takes the place of real behaviour: the code under test reads and writes it
  // through the two overrides, and a test can set it or check it directly.
  int state = static_cast<int>(StateIndex::Wander);
  // Counts the calls of ResetAI. The override changes nothing else, so state keeps its last value
  // after a customer or trader has left.
  int resets = 0;
  int CurrentState() const override { return state; }
  // Accepts any state and reports success, so a test never depends on which changes a real
  // character would allow.
  bool SetState(int s) override {
    state = s;
    return true;
  }
  void ResetAI() override { ++resets; }
};

struct SvPlayerInventory : test::ServerWorldFixture {
  std::shared_ptr<JobInfo> citizen = MakeJob("Citizen", GroupIndex::Citizen);
  std::shared_ptr<JobInfo> police = MakeJob("Police", GroupIndex::LawEnforcement);
  // Handed out in rising order, so two humans never share a peer and their packets can be told
  // apart.
  engine::PeerId nextPeer = 1;

  // As the templates name classes by text, these are registered before parsing; the three shm
  // pointers can be set only once the prefabs exist.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // Apple's value of 100 is behind the shop sums in this file. Weed is illegal unless its holder
    // has the item named as its license, and Vest has the wearable type that is worn on the body.
    for (const char* t : {
             R"({"name": "Money", "sh": {"class": "ShItem", "properties": {"value": 1}}})",
             R"({"name": "Apple", "sh": {"class": "ShConsumable", "properties": {"value": 100}},
                 "sv": {"class": "SvConsumable"}})",
             R"({"name": "Rock", "sh": {"class": "ShItem", "properties": {"value": 50}}})",
             R"({"name": "Weed", "sh": {"class": "ShItem", "properties":
                 {"value": 20, "illegal": true, "license": "WeedLicense"}}})",
             R"({"name": "WeedLicense", "sh": {"class": "ShItem"}})",
             R"({"name": "Vest", "sh": {"class": "ShWearable", "properties": {"type": 2}},
                 "sv": {"class": "SvWearable"}})",
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Surrender", "sh": {"class": "ShWeapon", "properties":
                 {"needItem": false}}, "sv": {"class": "SvWeapon"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->money = sm->GetEntity("Money");
    shm->hands = sm->GetEntity("Hands");
    shm->surrender = sm->GetEntity("Surrender");
  }

  // The template parameter picks the server class, for example TestNpc for a computer character
  // whose state the test controls. Without a place the player stands in the exterior, and without
  // a job it is a citizen.
  template <class Sv = SvPlayer>
  Sv* Player(const std::string& name, bool human, engine::Vector3 at = {},
             const std::shared_ptr<JobInfo>& job = nullptr, engine::Transform* place = nullptr) {
    auto* p = Make<ShPlayer, Sv>("Player", place ? place : Exterior(), at);
    p->isHuman = human;
    p->username = name;
    // Names the equipable that counts as surrendering; the search tests put it in a player's
    // hands.
    p->surrender = "Surrender";
    auto* sv = static_cast<Sv*>(p->svEntity);
    // A computer character gets no connection, so the packet helpers below must not be called for
    // it.
    if (human) sv->connection = nextPeer++;
    Add(p);
    sv->holdPackets = false;
    sv->InitializeJob(job ? job : citizen, 0);
    return sv;
  }
  SvPlayer* Human(const std::string& name, engine::Vector3 at = {},
                  const std::shared_ptr<JobInfo>& job = nullptr) {
    return Player(name, true, at, job);
  }
  // The inventory type is set before Add, so the entity joins the scene already as a shop, a
  // locked store or a plain container.
  ShEntity* Container(const std::string& name, InventoryType type, engine::Vector3 at = {}) {
    ShEntity* e = Make(name, Exterior(), at);
    e->inventoryType = type;
    Add(e);
    return e;
  }
  // Puts items straight into the inventory, past the shop, search and trade rules under test.
  static void Give(SvPlayer* s, std::int32_t item, std::int32_t n) {
    s->player->TransferItem(DeltaInv::AddToMe, item, n, false);
  }
  static std::int32_t Has(const SvPlayer* s, std::int32_t item) {
    return s->player->MyItemCount(item);
  }
  // Dereferences the connection without a check, so the player must be a human made by Player. The
  // bytes are copied and survive a later clear of host.sent.
  std::vector<std::vector<std::uint8_t>> To(const SvPlayer* s) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : core->host.To(*s->connection)) out.push_back(p.bytes);
    return out;
  }
  // Counts since the last clear of host.sent, not since the last call.
  std::size_t Count(const SvPlayer* s, ClPacket id) const {
    std::size_t n = 0;
    for (const auto& b : To(s)) n += static_cast<ClPacket>(b[0]) == id;
    return n;
  }
  // Returns the texts in order, so a test can compare the whole list or just its last entry.
  std::vector<std::string> Said(const SvPlayer* s) const {
    std::vector<std::string> out;
    for (const auto& b : To(s))
      if (static_cast<ClPacket>(b[0]) == ClPacket::GameMessage) {
        MyReader r{std::span<const std::uint8_t>(b)};
        r.ReadByte();
        out.push_back(r.ReadString());
      }
    return out;
  }
  // The crimes charged so far, by crime byte.
  std::vector<std::string> Charges() const {
    // The list grows until a test clears events.events, which is why some checks look at the last
    // entry or the size alone.
    std::vector<std::string> out;
    for (const auto& e : events.Of(GameSourceEvent::PlayerCrime)) out.push_back(e.args.at(1));
    return out;
  }
};

// ---- shops --------------------------------------------------------------------------------

TEST(ShopPrice, UnitByUnitWithTheStock) {
  // A unit costs its value, or 1.5 times that when buying, divided by (stock + 1) to the power 0.1
  // and rounded up. The stock moves with each unit, down when buying and up when selling, so two
  // units are not twice the price of one.
  struct Case {
    std::int32_t value, stock, n;
    bool buying;
    std::optional<std::int32_t> price;
  } cases[] = {
      {100, 3, 2, true, 131 + 135},              // ceil(150 / 4^0.1) + ceil(150 / 3^0.1)
      {100, 3, 2, false, 88 + 86},               // ceil(100 / 4^0.1) + ceil(100 / 5^0.1)
      {100, 0, 1, false, 100},                   // an empty shop pays the full value
      {100, 1, 1, true, 140},                    // ceil(150 / 2^0.1)
      {100, 5, 0, true, 0},                      // nothing costs nothing
      {1, 1000, 3, true, 3},                     // never below one
      {kIntMax / 2, 0, 3, false, std::nullopt},  // past the 32-bit range
  };
  // An empty optional means that no price can be given. In the last case two units still fit into
  // 32 bits, and the third takes the sum past them.
  for (const Case& c : cases)
    EXPECT_EQ(SvPlayer::ShopPrice(c.value, c.stock, c.n, c.buying), c.price)
        << c.value << " " << c.stock << " " << c.n << " " << c.buying;
  // Pricing stops at the payer's money.
  EXPECT_EQ(SvPlayer::ShopPrice(100, 3, 2, true, 265), std::nullopt);
  // The limit itself is still allowed: 131 + 135 = 266 passes with 266, while with 265 the second
  // unit is too much.
  EXPECT_EQ(SvPlayer::ShopPrice(100, 3, 2, true, 266), 266);
}

// Money is neither made nor lost: the shop starts with 1000 and ada with 300, so their sum must be
// 1300 after every row.
TEST_F(SvPlayerInventory, BuyingAndSellingMoveMoneyAndStockOrNothing) {
  ShEntity* shop = Container("Shop", InventoryType::Shop);
  // The options decide what the shop deals in. Rock is missing from them, so it is refused
  // although ada carries one.
  shop->svEntity->itemOptions = {ItemOption("Apple", 0, 1, 1), ItemOption("Money", 0, 1, 1)};
  shop->TransferItem(DeltaInv::AddToMe, kApple, 3, false);
  shop->TransferItem(DeltaInv::AddToMe, kMoney, 1000, false);
  SvPlayer* ada = Human("ada");
  Give(ada, kMoney, 300);
  Give(ada, kRock, 1);
  ada->SvShop(shop->ID);
  ASSERT_EQ(ada->player->otherEntity.Get(), shop);
  EXPECT_EQ(Count(ada, ClPacket::Shopping), 1u);

  // The rows build on one another: the state expected after one is the starting point of the next,
  // so they cannot be reordered freely.
  struct Case {
    const char* name;
    std::uint8_t code;
    std::int32_t item, n;
    // What each side must hold after the move; said is the one message expected, or null for
    // silence.
    std::int32_t money, apples, shopApples;
    const char* said;
  } cases[] = {
      {"buy more than the stock", DeltaInv::OtherToMe, kApple, 4, 300, 0, 3, "Unable"},
      {"buy an item not dealt in", DeltaInv::OtherToMe, kRock, 1, 300, 0, 3, "Not suitable"},
      {"sell what is not held", DeltaInv::MeToOther, kApple, 1, 300, 0, 3, "Unable"},
      {"a move no shop offers", DeltaInv::StealFromOther, kApple, 1, 300, 0, 3, nullptr},
      {"buy none", DeltaInv::OtherToMe, kApple, 0, 300, 0, 3, nullptr},
      {"buy two", DeltaInv::OtherToMe, kApple, 2, 300 - 266, 2, 1, nullptr},
      {"buy one more than the money", DeltaInv::OtherToMe, kApple, 1, 34, 2, 1, "Unable"},
      {"sell two back", DeltaInv::MeToOther, kApple, 2, 34 + 94 + 90, 0, 3, nullptr},
  };
  // Buying two costs 266 and leaves 34, which does not cover the 140 for the last apple. Selling
  // two back into a stock of 1 pays 94 + 90, because the price falls as the stock grows, and ends
  // at 218.
  for (const Case& c : cases) {
    core->host.sent.clear();
    ada->SvTransferShop(c.code, c.item, c.n);
    EXPECT_EQ(Has(ada, kMoney), c.money) << c.name;
    EXPECT_EQ(Has(ada, kApple), c.apples) << c.name;
    EXPECT_EQ(shop->MyItemCount(kApple), c.shopApples) << c.name;
    EXPECT_EQ(Has(ada, kMoney) + shop->MyMoneyCount(), 1300) << c.name;
    EXPECT_EQ(Said(ada), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{})
        << c.name;
  }

  // The same shop opened as a view does not trade.
  ada->SvView(shop->ID, true);
  // The other entity is the same shop as before, so it cannot tell the two ways of opening apart.
  // The mode has to be remembered separately, and the shop move checks it.
  ASSERT_EQ(ada->player->otherEntity.Get(), shop);
  core->host.sent.clear();
  ada->SvTransferShop(DeltaInv::OtherToMe, kApple, 1);
  EXPECT_EQ(Has(ada, kApple), 0);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Not suitable"});
  // The view is closed and the shop opened again before trading goes on.
  ada->SvStopInventory(false);
  ada->SvShop(shop->ID);
  ASSERT_EQ(ada->OpenMode(), SvPlayer::InventoryMode::Shop);

  // A shop holding none of an item still buys it; money that would pass
  // the 32-bit range is refused and nothing moves.
  shop->TransferItem(DeltaInv::RemoveFromMe, kApple, 3, false);
  // The shop now has no apples but still deals in them, and at a stock of 0 it pays the full 100.
  Give(ada, kApple, 1);
  ada->SvTransferShop(DeltaInv::MeToOther, kApple, 1);
  EXPECT_EQ(shop->MyItemCount(kApple), 1);
  EXPECT_EQ(Has(ada, kMoney), 218 + 100);
  Give(ada, kApple, 1);
  // Leaves room for 10 more. The next apple would bring 94, as the shop holds one by now, so the
  // sale is refused and the apple stays with ada.
  Give(ada, kMoney, kIntMax - Has(ada, kMoney) - 10);
  core->host.sent.clear();
  ada->SvTransferShop(DeltaInv::MeToOther, kApple, 1);
  EXPECT_EQ(Has(ada, kApple), 1);
  EXPECT_EQ(Has(ada, kMoney), kIntMax - 10);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Unable"});
}

TEST_F(SvPlayerInventory, AShopkeeperServesWhileFreeNamesItsPricesAndRestocks) {
  // Two conditions govern the service: the shopkeeper must have no target, and it stops its own
  // behaviour while a customer is there.
  SvPlayer* ada = Human("ada");
  TestNpc* keeper = Player<TestNpc>("keeper", false, {1, 0, 0});
  keeper->player->inventoryType = InventoryType::Shop;
  keeper->itemOptions = {ItemOption("Apple", 0, 1, 1)};
  keeper->player->TransferItem(DeltaInv::AddToMe, kApple, 3, false);

  keeper->targetEntity = ada->player;  // busy with a target: no service
  ada->SvShop(keeper->player->ID);
  EXPECT_EQ(ada->player->otherEntity.Get(), nullptr);
  keeper->targetEntity.Reset();
  ada->SvShop(keeper->player->ID);
  ASSERT_EQ(ada->player->otherEntity.Get(), keeper->player);
  // Serving puts the keeper in the Null state, so that it does not wander off from an open shop.
  EXPECT_EQ(keeper->state, static_cast<int>(StateIndex::Null));
  EXPECT_EQ(Count(ada, ClPacket::Shopping), 1u);
  ada->SvGetItemValue(kApple);  // what it pays for one more: ceil(100 / 4^0.1)
  // An item outside the options is answered with a price of 0, not with silence.
  ada->SvGetItemValue(kRock);   // not dealt in
  EXPECT_EQ(Said(ada), (std::vector<std::string>{"$88", "$0"}));
  // Zeroed here so that the next count covers the departure of the customer alone.
  keeper->resets = 0;
  ada->SvStopInventory(false);
  EXPECT_EQ(keeper->resets, 1);  // its last customer left

  // The restock moves a tenth of the way to the default stock (a whole
  // unit at least) and puts on a default wearable over nothing worn; a
  // knocked-out keeper restocks nothing.
  keeper->defaultItems = std::make_unique<Inventory>();
  // The default stock is 13 apples against 3 held: a tenth of the missing 10 is 1. For the vest a
  // tenth of 1 would be 0.1, so the minimum of one whole unit applies.
  for (auto [item, n] : {std::pair{kApple, 13}, {Util::GetPrefabIndex("Vest"), 1}})
    (*keeper->defaultItems)[item] =
        InventoryItem(engine::Handle<ShItem>(sm->GetEntity<ShItem>(item)), n, 0);
  keeper->player->SetStance(StanceIndex::KnockedOut);
  // The same call as below, so the stance alone explains why nothing is added.
  keeper->RestockAmount(0.1f);
  EXPECT_EQ(keeper->player->MyItemCount(kApple), 3);
  keeper->player->SetStance(StanceIndex::Stand);
  // One apple comes in, 3 + 1 = 4, and the vest is put on at once because nothing is worn on the
  // body.
  keeper->RestockAmount(0.1f);
  EXPECT_EQ(keeper->player->MyItemCount(kApple), 4);
  EXPECT_EQ(keeper->player->WornIndex(static_cast<int>(WearableType::Body)),
            Util::GetPrefabIndex("Vest"));
}

// ---- opening modes ------------------------------------------------------------------------

TEST_F(SvPlayerInventory, EachMoveIsTakenOnlyInTheWayTheInventoryWasOpened) {
  // The open entity alone does not permit a move; the mode it was opened in must match the kind of
  // move. Otherwise a client could reach into a trading partner's inventory with a view or search
  // move.
  ShEntity* crate = Container("Crate", InventoryType::Normal, {2, 0, 0});
  crate->TransferItem(DeltaInv::AddToMe, kRock, 5, false);
  ShEntity* locked = Container("Safe", InventoryType::Locked, {-2, 0, 0});
  SvPlayer* ada = Human("ada");
  SvPlayer* bob = Human("bob", {1, 0, 0});
  Give(bob, kMoney, 500);

  // A locked inventory outside one's apartment, or oneself: nothing opens.
  ada->SvView(locked->ID, false);
  ada->SvView(ada->player->ID, true);
  EXPECT_EQ(ada->player->otherEntity.Get(), nullptr);

  // The refused moves come first, so the rocks counted afterwards come from the one valid move: 2
  // of 5, leaving 3.
  ada->SvView(crate->ID, false);
  ASSERT_EQ(Count(ada, ClPacket::View), 1u);
  ada->SvTransferSearch(DeltaInv::StealFromOther, kRock, 1);  // a view is no search
  ada->SvTransferView(DeltaInv::AddToOther, kRock, 1);        // no view move
  EXPECT_EQ(Has(ada, kRock), 0);
  ada->SvTransferView(DeltaInv::OtherToMe, kRock, 2);
  EXPECT_EQ(Has(ada, kRock), 2);
  EXPECT_EQ(crate->MyItemCount(kRock), 3);
  // Closing must also take ada off the crate's list of viewers, the other end of the link.
  ada->SvStopInventory(false);
  EXPECT_FALSE(crate->viewers.Contains(ada->player));

  // Trading with bob: view and search moves cannot reach into his inventory.
  ada->SvTradeRequest(bob->player->ID);
  // A trade between humans opens when the second one asks back; the first request alone opens
  // nothing.
  bob->SvTradeRequest(ada->player->ID);
  ASSERT_EQ(ada->TradePartner(), bob->player);
  // All three kinds of move name the partner's whole sum, so a single one getting through would
  // show in the balance.
  ada->SvTransferView(DeltaInv::OtherToMe, kMoney, 500);
  ada->SvTransferSearch(DeltaInv::StealFromOther, kMoney, 500);
  ada->SvTransferShop(DeltaInv::OtherToMe, kMoney, 500);
  EXPECT_EQ(Has(bob, kMoney), 500);
  EXPECT_EQ(Has(ada, kMoney), 0);
  // Opening a view elsewhere calls the trade off first.
  bob->SvTransferTrade(DeltaInv::MeToTrade, kMoney, 200);
  // Of bob's 500, 200 lie on the table at this moment. They have to return to him although it is
  // ada who leaves, and he is released from the trade as well.
  ada->SvView(crate->ID, false);
  EXPECT_EQ(Has(bob, kMoney), 500);
  EXPECT_EQ(bob->player->otherEntity.Get(), nullptr);
  EXPECT_TRUE(bob->player->tradeItems.empty());
}

// ---- searches -----------------------------------------------------------------------------

TEST_F(SvPlayerInventory, SearchesChargeContrabandOnceAndAClosingSearcheeObstruction) {
  // Two officers search the same player at the same time, which shows what is done per search and
  // what is done once per player searched.
  SvPlayer* ada = Human("ada");
  SvPlayer* cop = Human("cop", {1, 0, 0}, police);
  SvPlayer* cop2 = Human("cop2", {-1, 0, 0}, police);
  Give(ada, kWeed, 2);
  Give(ada, kRock, 1);

  cop->SvSearch(ada->player->ID);  // not surrendered
  EXPECT_EQ(cop->player->otherEntity.Get(), nullptr);
  // A search needs the surrender equipable in the player's hands; without it the same call opened
  // nothing.
  ASSERT_TRUE(ada->player->SetEquipable(kSurrender, true));
  cop->SvSearch(ada->player->ID);
  cop2->SvSearch(ada->player->ID);
  EXPECT_EQ(Count(cop, ClPacket::Searching), 1u);
  // The searched player sees the inventory window once, while each officer's search adds its own
  // charge, one for two units of weed.
  EXPECT_EQ(Count(ada, ClPacket::ShowSearchedInventory), 1u);    // the first searcher only
  EXPECT_EQ(Charges(), (std::vector<std::string>{"b5", "b5"}));  // once per search
  EXPECT_EQ(Said(cop), std::vector<std::string>{"Contraband Found - Take unlicensed items"});

  // An officer takes the contraband without a charge; a view move is refused.
  cop->SvTransferView(DeltaInv::OtherToMe, kRock, 1);
  // Taking contraband adds no charge, so the count stays at the two from the searches.
  cop->SvTransferSearch(DeltaInv::StealFromOther, kWeed, 2);
  EXPECT_EQ(Has(cop, kWeed), 2);
  EXPECT_EQ(Has(ada, kRock), 1);
  EXPECT_EQ(Charges().size(), 2u);
  // The rock is lawful property, so even an officer is charged for taking it.
  cop->SvTransferSearch(DeltaInv::StealFromOther, kRock, 1);
  EXPECT_EQ(Charges().back(), "b7");  // theft is theft

  // ada closes while two officers watch: one obstruction; both lose the view.
  events.events.clear();
  // Closing charges ada once, not once per officer, and must release both of them; her viewer list
  // ends up empty.
  ada->SvStopInventory(true);
  EXPECT_EQ(Charges(), std::vector<std::string>{"b1"});
  EXPECT_EQ(cop->player->otherEntity.Get(), nullptr);
  EXPECT_EQ(cop2->player->otherEntity.Get(), nullptr);
  EXPECT_TRUE(ada->player->viewers.empty());

  // With the licence held, nothing is contraband.
  Give(ada, kWeed, 1);
  // The weed alone would bring a new charge. The license item named in its template is what makes
  // it lawful.
  Give(ada, kLicense, 1);
  events.events.clear();
  cop->SvSearch(ada->player->ID);
  EXPECT_TRUE(Charges().empty());
}

// Destroying the player ends the search too, but not by the player's choice. It must not go down
// the path that charges obstruction, and the officer's view must still be closed.
TEST_F(SvPlayerInventory, ASearchedPlayerWhoLeavesTheGameIsNoObstruction) {
  SvPlayer* ada = Human("ada");
  SvPlayer* cop = Human("cop", {1, 0, 0}, police);
  ASSERT_TRUE(ada->player->SetEquipable(kSurrender, true));
  cop->SvSearch(ada->player->ID);
  ASSERT_EQ(cop->player->otherEntity.Get(), ada->player);
  events.events.clear();
  ada->player->Destroy();
  EXPECT_TRUE(Charges().empty());
  EXPECT_EQ(cop->player->otherEntity.Get(), nullptr);
}

// ---- collecting ---------------------------------------------------------------------------

TEST_F(SvPlayerInventory, CollectingIndoorsIsTheftAndAFullInventoryIsNotCollected) {
  // The place decides about theft and the contents decide about collecting at all: indoors the
  // apples are still handed over, with the charge added.
  struct Case {
    const char* name;
    bool indoors, full;
    std::int32_t apples;
    std::vector<std::string> charges, said;
  } cases[] = {
      {"outside", false, false, 2, {}, {}},
      {"indoors", true, false, 2, {"b7"}, {}},
      {"holding items", false, true, 0, {}, {"Must be empty to collect"}},
  };
  for (const Case& c : cases) {
    engine::Transform* place = c.indoors ? Apartment() : Exterior();
    SvPlayer* ada = Player("ada", true, {}, nullptr, place);
    ShEntity* tin = Make("Tin", place, {1, 0, 0});
    tin->collectedItems = {InventoryStruct{"Apple", 2}};
    // The tin gets an inventory type only in the case that needs one, as the rock is put into it
    // after it has joined the scene.
    if (c.full) tin->inventoryType = InventoryType::Normal;
    Add(tin);
    if (c.full) tin->TransferItem(DeltaInv::AddToMe, kRock, 1, false);
    events.events.clear();
    core->host.sent.clear();
    // Kept before the call, because collecting removes the tin and its pointer must not be used
    // afterwards.
    const std::int32_t tinID = tin->ID;
    ada->SvCollect(tinID, false);
    EXPECT_EQ(Has(ada, kApple), c.apples) << c.name;
    EXPECT_EQ(Charges(), c.charges) << c.name;
    EXPECT_EQ(Said(ada), c.said) << c.name;
    // A collected entity can no longer be found by its ID, while a refused one stays in the scene.
    EXPECT_EQ(EntityCollections::FindByID(tinID) == nullptr, !c.full) << c.name;
    ada->player->Destroy();
  }
}

// ---- trade --------------------------------------------------------------------------------

TEST_F(SvPlayerInventory, TwoHumansTradeTheirTablesOrGetThemBack) {
  // A trade passes through fixed stages: both ask, both fill their tables, one finalises, the
  // partner confirms, and then the first confirms and the goods change hands.
  SvPlayer* ada = Human("ada");
  SvPlayer* bob = Human("bob", {1, 0, 0});
  Give(ada, kApple, 3);
  Give(bob, kMoney, 500);

  // With oneself: refused.
  ada->SvTradeRequest(ada->player->ID);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Player is occupied"});
  EXPECT_EQ(ada->player->otherEntity.Get(), nullptr);

  // The first request just sends bob a message. His request back is what opens the trade for both.
  ada->SvTradeRequest(bob->player->ID);
  EXPECT_EQ(Said(bob), std::vector<std::string>{"ada wants to trade"});
  bob->SvTradeRequest(ada->player->ID);
  ASSERT_EQ(ada->TradePartner(), bob->player);
  EXPECT_EQ(Count(ada, ClPacket::ShowTradeInventory), 1u);
  EXPECT_EQ(Count(bob, ClPacket::ShowTradeInventory), 1u);
  ada->SvTradeRequest(bob->player->ID);  // locked while trading
  EXPECT_EQ(Said(ada).back(), "Player is occupied");

  // The tables end up with 2 apples against 300 - 100 = 200 money.
  ada->SvTransferTrade(DeltaInv::MeToTrade, kApple, 2);
  bob->SvTransferTrade(DeltaInv::MeToTrade, kMoney, 300);
  bob->SvTransferTrade(DeltaInv::TradeToMe, kMoney, 100);
  // Finalising locks ada's own table and tells bob. Repeating it, or bob finalising after her,
  // changes nothing and leaves his table open until he confirms.
  ada->SvFinalizeTrade();
  ada->SvFinalizeTrade();  // twice: nothing more
  bob->SvFinalizeTrade();  // after the partner: nothing
  EXPECT_EQ(Count(ada, ClPacket::SelfFinalized), 1u);
  EXPECT_EQ(Count(bob, ClPacket::OtherFinalized), 1u);
  EXPECT_FALSE(bob->player->lockedTrade);
  ada->SvTransferTrade(DeltaInv::TradeToMe, kApple, 2);  // locked
  EXPECT_EQ(ada->player->TradeItemCount(kApple), 2);
  bob->SvConfirmTrade();
  EXPECT_EQ(Count(ada, ClPacket::OtherConfirmed), 1u);
  // Confirming locks bob's table, so he cannot change his side after agreeing; the 200 stays as it
  // was.
  bob->SvTransferTrade(DeltaInv::MeToTrade, kMoney, 100);  // confirmed: locked
  EXPECT_EQ(bob->player->TradeMoneyCount(), 200);
  // With both sides settled the tables are exchanged: ada keeps 3 - 2 = 1 apple and bob 500 - 200
  // = 300 money.
  ada->SvConfirmTrade();
  EXPECT_EQ(Has(ada, kApple), 1);
  EXPECT_EQ(Has(ada, kMoney), 200);
  EXPECT_EQ(Has(bob, kApple), 2);
  EXPECT_EQ(Has(bob, kMoney), 300);
  EXPECT_EQ(Count(ada, ClPacket::FinishTrade), 1u);
  EXPECT_EQ(Count(bob, ClPacket::FinishTrade), 1u);
  // Everything the trade set must be undone on both sides, or the next request between the two
  // would find a locked table or an occupied player.
  for (SvPlayer* s : {ada, bob}) {
    EXPECT_EQ(s->player->otherEntity.Get(), nullptr);
    EXPECT_TRUE(s->player->tradeItems.empty());
    EXPECT_FALSE(s->tradeConfirmed);
    EXPECT_FALSE(s->player->lockedTrade);
  }

  // Called off by closing: each gets its own table back.
  ada->SvTradeRequest(bob->player->ID);
  bob->SvTradeRequest(ada->player->ID);
  // Both put all they have of the item on the table, so what they hold afterwards has come back
  // from it.
  ada->SvTransferTrade(DeltaInv::MeToTrade, kApple, 1);
  bob->SvTransferTrade(DeltaInv::MeToTrade, kMoney, 300);
  core->host.sent.clear();
  bob->SvStopInventory(false);
  EXPECT_EQ(Has(ada, kApple), 1);
  EXPECT_EQ(Has(bob, kMoney), 300);
  for (SvPlayer* s : {ada, bob}) {
    ASSERT_EQ(Count(s, ClPacket::FinishTrade), 1u);
    // The byte after the packet's kind is 0 here, for a trade called off, and both clients get it
    // whichever side closed.
    EXPECT_EQ(To(s).back(),
              (std::vector<std::uint8_t>{static_cast<std::uint8_t>(ClPacket::FinishTrade), 0}));
    EXPECT_EQ(s->player->otherEntity.Get(), nullptr);
  }
}

// A computer buyer has no client to answer for it, so the server sets its offer again after each
// move of the human.
TEST_F(SvPlayerInventory, AComputerBuyerOffersWhatItsClassIsWorthUpToItsMoney) {
  SvPlayer* ada = Human("ada");
  TestNpc* npc = Player<TestNpc>("npc", false, {1, 0, 0});
  npc->randomSpawn = true;
  // The built-in buyer at index 2 wants consumables: Apple is one, Rock is a plain item and does
  // not raise the offer.
  npc->buyerType = &BuiltInBuyerTypes()[2];  // consumables
  Give(ada, kApple, 3);
  Give(ada, kRock, 1);
  npc->player->TransferItem(DeltaInv::AddToMe, kMoney, 250, false);
  // Cleared after the setup, so that the final count of 1 belongs to the finished trade alone.
  npc->resets = 0;

  // Not wandering: no answer at all; the rude buyer answers and opens nothing.
  npc->state = static_cast<int>(StateIndex::Null);
  ada->SvTradeRequest(npc->player->ID);
  EXPECT_TRUE(Said(ada).empty());
  npc->state = static_cast<int>(StateIndex::Waypoint);
  npc->buyerType = &BuiltInBuyerTypes()[0];
  ada->SvTradeRequest(npc->player->ID);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Outta my face!"});
  EXPECT_EQ(ada->player->otherEntity.Get(), nullptr);
  EXPECT_FALSE(npc->IsBusy());

  npc->buyerType = &BuiltInBuyerTypes()[2];
  // One request is enough with a computer character: it answers and the trade opens at once. Its
  // state becomes Null, so it stays with the trade.
  ada->SvTradeRequest(npc->player->ID);
  EXPECT_EQ(Said(ada).back(), "I need some food or drugs!");
  ASSERT_EQ(ada->TradePartner(), npc->player);
  EXPECT_EQ(npc->state, static_cast<int>(StateIndex::Null));
  EXPECT_TRUE(npc->IsBusy());

  // One apple: GetValue(0 + 1); two: 2 x GetValue(0 + 2); three would pass
  // its money. A rock adds nothing.
  const ShItem* apple = sm->GetEntity<ShItem>(kApple);
  struct Case {
    std::uint8_t code;
    std::int32_t item, n, offer;
  } cases[] = {
      {DeltaInv::MeToTrade, kApple, 1, apple->GetValue(1, false)},
      {DeltaInv::MeToTrade, kApple, 1, 2 * apple->GetValue(2, false)},
      {DeltaInv::MeToTrade, kRock, 1, 2 * apple->GetValue(2, false)},
      {DeltaInv::MeToTrade, kApple, 1, 250},
      {DeltaInv::TradeToMe, kApple, 2, apple->GetValue(1, false)},
  };
  // The offer follows the table in both directions: it rises with the second apple, stops at the
  // 250 the buyer owns with the third, and falls back when two are withdrawn. Money offered has
  // left the buyer's inventory, so the two sums always make 250.
  for (const Case& c : cases) {
    ada->SvTransferTrade(c.code, c.item, c.n);
    EXPECT_EQ(npc->player->TradeMoneyCount(), c.offer);
    EXPECT_EQ(npc->player->TradeMoneyCount() + npc->player->MyMoneyCount(), 250);
  }

  // Finalising with a computer carries the trade out at once.
  ada->SvFinalizeTrade();
  // One apple and the rock were left on the table: ada gets the offer for a single apple and keeps
  // 3 - 1 = 2.
  EXPECT_EQ(Has(ada, kMoney), apple->GetValue(1, false));
  EXPECT_EQ(Has(ada, kApple), 2);
  EXPECT_EQ(npc->player->MyItemCount(kApple), 1);
  EXPECT_EQ(npc->player->MyItemCount(kRock), 1);  // handed over all the same
  // The buyer goes back to its own behaviour once, and both sides are free for another trade.
  EXPECT_EQ(npc->resets, 1);
  EXPECT_EQ(ada->player->otherEntity.Get(), nullptr);
  EXPECT_EQ(npc->player->otherEntity.Get(), nullptr);
}

}  // namespace
}  // namespace qw
