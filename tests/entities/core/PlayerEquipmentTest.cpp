/*
 * Checks what a player holds, wears, binds and trades, first on a server with two connected
 * players and then on a client's own copy. The PlayerEquipment fixture registers the item classes,
 * loads small templates written in the code and makes players whose server half is CrimeBook,
 * which records crimes and equipment checks. Most tests put items in place, call one player method
 * and compare counts, raised events and packets; Sent returns the packets and empties the list.
 * ClientRemoval runs without a server, on a simulated clock, to time the delayed removal of items.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/video/VideoPlayer.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShWearable.h"
#include "entities/items/ItemClasses.h"
#include "foundation/DeltaInv.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

using engine::Delivery;

struct Msg : ByteBuilder<Msg> {
  using ByteBuilder::ByteBuilder;
};

// Builds the packet that tells a client of a move: the code as one byte, then the item and the
// amount as integers. The code is written from the receiver's point of view, so two clients can
// get different codes for one move.
std::vector<uint8_t> Transfer(uint8_t code, int32_t item, int32_t amount) {
  return Msg(ClPacket::TransferItem).Byte(code).Int(item).Int(amount).b;
}

// A player's server half that books crimes and answers a job group.
class CrimeBook final : public SvEntity, public ServerPlayerService {
 public:
  engine::PeerId peer = 0;
  int jobGroup = 0;
  std::vector<std::pair<uint8_t, ShPlayer*>> crimes;
  std::vector<int32_t> equipmentChecks;

  // Registers the object as its own player service, which is how the player code reaches the
  // overrides below through the plain SvEntity.
  CrimeBook() { playerService = this; }
  engine::PeerId Connection() const override { return peer; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  void SvAddCrime(uint8_t crime, ShPlayer* victim) override { crimes.push_back({crime, victim}); }
  int JobGroupIndex() const override { return jobGroup; }
  void CheckServerEquipment(int32_t item) override { equipmentChecks.push_back(item); }
};

// These are computed before any template is loaded, so an index has to follow from the name alone.
// The names must match those in the templates below.
const int32_t kApple = Util::GetPrefabIndex("Apple");
const int32_t kGun = Util::GetPrefabIndex("Gun");
const int32_t kHands = Util::GetPrefabIndex("Hands");
const int32_t kScope = Util::GetPrefabIndex("Scope");
const int32_t kNullSight = Util::GetPrefabIndex("NullSight");
const int32_t kBackpack = Util::GetPrefabIndex("Backpack");
const int32_t kNullBack = Util::GetPrefabIndex("NullBack");
const int32_t kVest = Util::GetPrefabIndex("Vest");

// An equipable with a mount point of every type (guns have theirs).
class TestGun : public ShEquipable {
 public:
  // Returning the main transform for every type lets any attachment find a mount, so whether one
  // fits is left to the grip.
  engine::Transform* GetAttachmentPoint(int) const override { return MainT(); }
};

// Two humans A (peer 10) and B (peer 11) with the item templates, the
// hands and the empty equipment of the shared manager.
struct PlayerEquipment : ServerWorldFixture {
  ShPlayer *a = nullptr, *b = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    // The classes have to be registered before the templates that name them are turned into
    // entities.
    RegisterItemClasses();
    TemplateClasses::Instance().Register<TestGun>("Quenwick.Entities.ShTestGun",
                                                  "Quenwick.Entities.ShEquipable");
    // The numbers are picked to work together: the gun's grip of 3 is in the scope's usableGrips,
    // an apple weighs 0.5, and the five wearables take slots 0 to 4. With needItem false an item
    // can be used without being carried.
    for (const char* t : {
             R"({"name": "Apple", "sh": {"class": "ShItem", "properties": {"weight": 0.5,
                 "value": 100}}})",
             R"({"name": "Surrender", "sh": {"class": "ShEquipable", "properties":
                 {"needItem": false}}})",
             R"({"name": "Illegal", "sh": {"class": "ShItem", "properties": {"illegal": true}}})",
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Gun", "sh": {"class": "ShTestGun", "properties": {"grip": 3}},
                 "sv": {"class": "SvEquipable"}})",
             R"({"name": "Scope", "sh": {"class": "ShSight", "properties": {"usableGrips": [3]}},
                 "sv": {"class": "SvSight"}})",
             R"({"name": "Vest", "sh": {"class": "ShWearable", "properties": {"type": 4,
                 "protection": 5}}, "sv": {"class": "SvWearable"}})",
             R"({"name": "Backpack", "sh": {"class": "ShWearable", "properties": {"type": 3}},
                 "sv": {"class": "SvWearable"}})",
             R"({"name": "Cap", "sh": {"class": "ShWearable", "properties": {"type": 0,
                 "needItem": false}}, "sv": {"class": "SvWearable"}})",
             R"({"name": "Mask", "sh": {"class": "ShWearable", "properties": {"type": 1,
                 "needItem": false}}, "sv": {"class": "SvWearable"}})",
             R"({"name": "Coat", "sh": {"class": "ShWearable", "properties": {"type": 2,
                 "needItem": false}}, "sv": {"class": "SvWearable"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    for (int type = 0; type < AttachmentType::Count; ++type) {
      const std::string name = ShManager::kNullAttachments[type];
      const char* cls = type == 0 ? "ShMuzzle" : type == 1 ? "ShSight" : "ShUnderbarrel";
      // The raw strings stop inside an open JSON quote, so the name and class are spliced between
      // quotation marks that belong to the JSON text.
      sm->AddToCollections(Template::ParseText(R"({"name": ")" + name + R"(", "sh": {"class": ")" +
                                                   cls +
                                                   R"(", "properties": {"needItem": false}}})",
                                               name));
      shm->nullAttachment[type] = sm->GetEntity(name);
    }
    // Makes the empty wearable for each slot. Its type equals the slot number, so wearing it
    // clears that same slot.
    for (int slot = 0; slot < kWearableSlotCount; ++slot) {
      const std::string name = ShManager::kNullWearables[slot];
      sm->AddToCollections(Template::ParseText(
          R"({"name": ")" + name + R"(", "sh": {"class": "ShWearable", "properties": {"type": )" +
              std::to_string(slot) + R"(, "needItem": false}}})",
          name));
      shm->nullWearable[slot] = sm->GetEntity(name);
    }
    shm->hands = sm->GetEntity("Hands");
    shm->surrender = sm->GetEntity("Surrender");
    // The players come last because each one starts with the hands and the empty equipment
    // prepared above. What their arrival raised and sent is then discarded, so tests begin with
    // empty lists.
    a = Player("a", 10);
    b = Player("b", 11);
    events.events.clear();
    core->host.sent.clear();
  }

  ShPlayer* Player(const std::string& name, engine::PeerId peer) {
    auto* p = Make<ShPlayer, CrimeBook>("Player", Exterior());
    p->isHuman = true;
    p->username = name;
    // The connection is set before Add, so the player already has its peer when it enters the
    // world.
    Book(p).peer = peer;
    Book(p).holdPackets = false;  // past joining
    Add(p);
    return p;
  }
  static CrimeBook& Book(ShPlayer* p) { return *static_cast<CrimeBook*>(p->svEntity); }
  // Returns the packets since the last call and empties the list. Some tests call it just to
  // discard what their preparation sent.
  std::vector<SentPacket> Sent() {
    std::vector<SentPacket> out = core->host.sent;
    core->host.sent.clear();
    return out;
  }
};

TEST_F(PlayerEquipment, EveryPlayerStartsWithTheHandsAndTheEmptyAttachments) {
  ShEquipable* held = a->curEquipable.Get();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->index, kHands);
  EXPECT_EQ(held->controller, a);
  EXPECT_FALSE(held->isWorldEntity);
  for (int type = 0; type < AttachmentType::Count; ++type) {
    ASSERT_NE(a->GetAttachment(type), nullptr) << type;
    EXPECT_EQ(a->GetAttachment(type)->index,
              Util::GetPrefabIndex(ShManager::kNullAttachments[type]));
  }
  // The types run from 0 to Count - 1, and a number past them gives null instead of reading beyond
  // the array.
  EXPECT_EQ(a->GetAttachment(3), nullptr);
  EXPECT_EQ(a->bindings[0].equipable, kHands);
}

TEST_F(PlayerEquipment, ItemFacingConditions) {
  // Hands: a name of no template gives the default, a non-weapon nothing.
  a->hands = "Nope";
  EXPECT_EQ(a->Hands(), shm->hands.get());
  a->hands = "Apple";
  EXPECT_EQ(a->Hands(), nullptr);
  EXPECT_EQ(a->HandsOrDefault(), shm->hands.get());
  a->hands = "";
  // Blocking: melee against bare hands while aiming.
  a->mode = MoveMode::Zoom;
  // Blocking takes both the aiming mode and a melee hit: the same stance does not stop a gun, and
  // the normal mode does not stop melee.
  EXPECT_TRUE(a->IsBlocking(DamageIndex::Melee));
  EXPECT_FALSE(a->IsBlocking(DamageIndex::Gun));
  a->mode = MoveMode::Normal;
  EXPECT_FALSE(a->IsBlocking(DamageIndex::Melee));
  EXPECT_FALSE(a->IsShielded(DamageIndex::Gun, nullptr));  // no shield held
  EXPECT_FALSE(a->IsSurrendered());
  EXPECT_FALSE(a->IsRestrained());
  ASSERT_TRUE(a->SetEquipable(Util::GetPrefabIndex("Surrender"), true));
  EXPECT_TRUE(a->IsSurrendered());
  EXPECT_EQ(a->CurrentAmmoTotal(), 1);  // no ammunition item
  // Values without markup: the own stock, plus the other's offer.
  const ShItem* apple = sm->GetEntity<ShItem>(kApple);
  a->AddToMyItems(kApple, 9, false);
  // Stock alone gives no price. The value appears once the player's itemOptions list the item, as
  // the next lines show.
  EXPECT_EQ(a->GetMyItemValue(apple), 0);  // a deals in nothing
  a->svEntity->itemOptions = {ItemOption("Apple", 0, 1, 1)};
  EXPECT_EQ(a->GetMyItemValue(apple), 80);
  b->AddToMyItems(kApple, 1, false);
  b->otherEntity = a;
  a->AddToTradeItems(kApple, 8);
  // B holds 1 apple and A offers 8, which makes 9. That is the stock A was priced on above, so the
  // value is 80 again.
  EXPECT_EQ(b->GetTotalItemValue(apple), 80);  // 1 + 8 held
}

TEST_F(PlayerEquipment, HoldingFittingAndTheEquipDelay) {
  a->AddToMyItems(kGun, 1, false);
  ASSERT_TRUE(a->SetEquipable(kGun, true));
  ShEquipable* gun = a->curEquipable.Get();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->index, kGun);
  // Asking for the held item again keeps the object.
  ASSERT_TRUE(a->SetEquipable(kGun, true));
  EXPECT_EQ(a->curEquipable.Get(), gun);
  EXPECT_FALSE(a->SetEquipable(Util::GetPrefabIndex("Nothing"), true));
  EXPECT_FALSE(a->SetEquipable(kApple, true));  // not an equipable
  EXPECT_EQ(a->curEquipable.Get(), gun);

  ASSERT_TRUE(a->SetAttachment(kScope));
  EXPECT_EQ(a->GetAttachment(AttachmentType::Sight)->index, kScope);
  EXPECT_TRUE(a->switching);
  // The delay lasts longer than 0.6 s and at most 1.1 s. At 1.2 s after the first fitting it still
  // runs, which proves that the second call restarted it; another 0.5 s, 1.1 s after that call,
  // ends it.
  Advance(0.6);
  // The fitted one again: true, and the delay starts over.
  EXPECT_TRUE(a->SetAttachment(kScope));
  Advance(0.6);
  EXPECT_TRUE(a->switching);
  Advance(0.5);
  EXPECT_FALSE(a->switching);
  // The hands have no mount point: the scope does not fit, the old stays.
  ASSERT_TRUE(a->SetEquipable(kHands, true));
  // Changing to the hands has put the empty sight back in place, so the refused scope leaves that
  // one and not the scope from the gun.
  EXPECT_FALSE(a->SetAttachment(kScope));
  EXPECT_EQ(a->GetAttachment(AttachmentType::Sight)->index, kNullSight);
}

TEST_F(PlayerEquipment, ThreeChangedWornItemsDisguiseAnOffenseAndHalveIt) {
  struct Case {
    const char* what;
    std::vector<const char*> worn;
    bool disguised;
  } cases[] = {
      {"one change", {"Cap"}, false},
      {"two changes", {"Cap", "Mask"}, false},
      {"three changes", {"Cap", "Mask", "Coat"}, true},
      {"the third back to nothing", {"Cap", "Mask", "NullBody"}, false},
  };
  // Each case gets a new player with its own peer, starting at 20 to keep clear of A and B, so no
  // earlier offense or clothing carries over.
  engine::PeerId peer = 20;
  for (const Case& c : cases) {
    ShPlayer* p = Player("p", peer++);
    // The crime has to come before the change of clothes, because the disguise is judged by how
    // the player differs from then.
    p->AddCrime(CrimeIndex::Murder, b);
    ASSERT_EQ(p->wantedLevel, 2) << c.what;  // 480 s, seen
    for (const char* w : c.worn) ASSERT_TRUE(p->SetWearable(Util::GetPrefabIndex(w))) << w;
    p->UpdateWantedLevel(true);
    // What counts is how many slots differ now, not how often clothes were changed: in the last
    // case the body slot is set but holds the same empty item as before, so two differences
    // remain.
    EXPECT_EQ(p->offenses[0].disguised, c.disguised) << c.what;
    EXPECT_EQ(p->wantedLevel, c.disguised ? 1 : 2) << c.what;
  }
}

TEST_F(PlayerEquipment, WearablesSetArmourAndTheBackpackDoublesTheLimit) {
  EXPECT_EQ(a->weightLimit, 100);
  ASSERT_TRUE(a->SetWearable(kBackpack));
  // The limit follows what is worn at the moment: 100 doubles to 200 with the backpack and returns
  // to 100 once the empty one replaces it.
  EXPECT_EQ(a->weightLimit, 200);
  EXPECT_FALSE(a->SetWearable(kBackpack));  // worn already
  ASSERT_TRUE(a->SetWearable(kNullBack));
  EXPECT_EQ(a->weightLimit, 100);
  ASSERT_TRUE(a->SetWearable(kVest));
  EXPECT_EQ(a->armorLevel, 5);
  EXPECT_EQ(a->WornIndex(static_cast<int>(WearableType::Armor)), kVest);
}

TEST_F(PlayerEquipment, BindingSlotsOutsideTheTwoAreRefused) {
  a->AddToMyItems(kGun, 1, false);
  a->AddToMyItems(kScope, 1, false);
  Sent();
  // A copy of both slots, so that a write through a bad slot number would show as a difference in
  // the comparison below.
  const auto before = a->bindings;
  // Slot 2 is the first past the end and 255 the largest a byte can hold.
  for (uint8_t slot : {uint8_t{2}, uint8_t{7}, uint8_t{255}}) {
    a->Bind(kGun, slot);
    a->Unbind(slot);
    EXPECT_FALSE(a->BindAttachment(kScope, slot));
    EXPECT_FALSE(a->UnbindAttachment(kScope, slot));
  }
  EXPECT_EQ(a->bindings, before);
  EXPECT_TRUE(Sent().empty());

  a->Bind(kGun, 1);
  EXPECT_EQ(a->bindings[1].equipable, kGun);
  EXPECT_TRUE(a->BindAttachment(kScope, 1));
  EXPECT_FALSE(a->BindAttachment(kScope, 1));  // has it already
  EXPECT_EQ(a->bindings[1].attachments[AttachmentType::Sight], kScope);
  a->Unbind(1);  // back to the hands, the attachments back to the empty ones
  a->Unbind(1);  // holds the hands: nothing sent
  EXPECT_EQ(a->bindings[1].attachments[AttachmentType::Sight], kNullSight);
  a->Bind(kApple, 0);  // not carried
  // Two packets for seven calls: binding the gun and the first Unbind. The attachment calls send
  // nothing from here, and neither do the repeated Unbind or the item that is not carried.
  EXPECT_EQ(Sent(), (std::vector<SentPacket>{
                        {10, Delivery::Reliable, Msg(ClPacket::Bind).Int(kGun).Byte(1).b},
                        {10, Delivery::Reliable, Msg(ClPacket::Unbind).Byte(1).b}}));
}

// Each code from the same start: A and B hold 5 apples and offer 5; A has
// viewer V (peer 13), B viewer W (peer 12). A moves 2.
struct TransferCase {
  const char* name;
  // The expected counts are those after the move. Both lists are compared in order, so the
  // sequence of events and of packets is part of the rule.
  uint8_t code;
  int aMine, aTrade, bMine, bTrade;
  std::vector<int> events;
  std::vector<SentPacket> sent;
};

TEST_F(PlayerEquipment, TheTwelveCodesMoveAndNotify) {
  ShPlayer* v = Player("v", 13);
  ShPlayer* w = Player("w", 12);
  // Peer 10 is A, 11 is B, 12 watches B and 13 watches A, so each entry reads as who is told which
  // code.
  auto T = [](engine::PeerId peer, uint8_t code) {
    return SentPacket{peer, Delivery::Reliable, Transfer(code, kApple, 2)};
  };
  const std::vector<TransferCase> cases = {
      {"Null", 0, 5, 5, 5, 5, {538}, {T(10, 0)}},
      {"AddToMe", 1, 7, 5, 5, 5, {202, 519, 538}, {T(13, 3), T(10, 1)}},
      {"RemoveFromMe", 2, 3, 5, 5, 5, {203, 520, 538}, {T(13, 4), T(10, 2)}},
      {"AddToOther", 3, 5, 5, 7, 5, {202, 519, 538}, {T(10, 3)}},
      {"RemoveFromOther", 4, 5, 5, 3, 5, {203, 520, 538}, {T(10, 4)}},
      {"MeToOther",
       5,
       3,
       5,
       7,
       5,
       {203, 520, 202, 519, 538},
       {T(13, 4), T(10, 5), T(11, 6), T(12, 3)}},
      {"OtherToMe",
       6,
       7,
       5,
       3,
       5,
       {203, 520, 202, 519, 538},
       {T(13, 3), T(10, 6), T(11, 5), T(12, 4)}},
      {"MeToTrade", 7, 3, 7, 5, 5, {203, 520, 538}, {T(13, 4), T(10, 7), T(11, 9)}},
      {"TradeToMe", 8, 7, 3, 5, 5, {202, 519, 538}, {T(13, 3), T(10, 8), T(11, 10)}},
      {"OtherToTrade", 9, 5, 5, 3, 7, {203, 520, 538}, {T(10, 9)}},
      {"TradeToOther", 10, 5, 5, 7, 3, {202, 519, 538}, {T(10, 10)}},
      {"StealFromOther",
       11,
       7,
       5,
       3,
       5,
       {203, 520, 202, 519, 538},
       {T(13, 3), T(10, 11), T(11, 7), T(12, 4)}},
      {"beyond the codes", 12, 5, 5, 5, 5, {}, {}},
  };
  // Take MeToOther: A drops from 5 to 3 and B rises to 7. A's viewer hears 4, a removal from the
  // other; A hears 5; B hears the mirrored 6; B's viewer hears 3, an addition to the other. A
  // removal raises 203 and 520, an addition 202 and 519, and 538 closes the move.
  for (const auto& c : cases) {
    // Both players are refilled for each case, so a count is always a change from 5 and not a sum
    // over earlier cases.
    for (ShPlayer* p : {a, b}) {
      p->myItems.clear();
      p->tradeItems.clear();
      p->AddToMyItems(kApple, 5, false);
      p->AddToTradeItems(kApple, 5);
    }
    a->otherEntity = b;
    b->otherEntity = a;
    a->viewers.Clear();
    b->viewers.Clear();
    a->viewers.Add(v);
    b->viewers.Add(w);
    events.events.clear();
    // Discards what the refill sent, so that the comparison below sees the packets of the move
    // alone.
    Sent();
    a->TransferItem(c.code, kApple, 2, true);
    EXPECT_EQ(a->MyItemCount(kApple), c.aMine) << c.name;
    EXPECT_EQ(a->TradeItemCount(kApple), c.aTrade) << c.name;
    EXPECT_EQ(b->MyItemCount(kApple), c.bMine) << c.name;
    EXPECT_EQ(b->TradeItemCount(kApple), c.bTrade) << c.name;
    EXPECT_EQ(events.Ids(), c.events) << c.name;
    EXPECT_EQ(Sent(), c.sent) << c.name;
  }
  // The move event names the player, the code, the item, the amount, dispatch.
  a->TransferItem(DeltaInv::AddToMe, kApple, 2, false);
  EXPECT_EQ(events.events.back().args,
            (std::vector<std::string>{"#" + std::to_string(a->ID), "b1", std::to_string(kApple),
                                      "2", "false"}));
  EXPECT_EQ(Sent(), (std::vector<SentPacket>{T(13, 3)}));  // the viewer sees it; A is not told
}

TEST_F(PlayerEquipment, RequirementsThatFailMoveAndTellNothing) {
  a->AddToMyItems(kApple, 3, false);
  b->AddToMyItems(kApple, 3, false);
  a->otherEntity = b;
  b->otherEntity = a;
  events.events.clear();
  Sent();
  struct Case {
    const char* name;
    uint8_t code;
    int amount;
  } cases[] = {
      {"amount 0", DeltaInv::AddToMe, 0},
      {"negative amount", DeltaInv::AddToMe, -4},
      {"remove more than held", DeltaInv::RemoveFromMe, 4},
      {"give more than held", DeltaInv::MeToOther, 4},
      {"offer more than held", DeltaInv::MeToTrade, 4},
      {"take back more than offered", DeltaInv::TradeToMe, 1},
      {"take more than the other holds", DeltaInv::OtherToMe, 4},
      {"steal more than the other holds", DeltaInv::StealFromOther, 4},
      {"the other's offer holds nothing", DeltaInv::TradeToOther, 1},
  };
  // The counts are not reset between cases. Each refused move has to leave 3 apples on both sides,
  // so a leak in one case would fail the later ones as well.
  for (const auto& c : cases) {
    a->TransferItem(c.code, kApple, c.amount, true);
    EXPECT_EQ(a->MyItemCount(kApple), 3) << c.name;
    EXPECT_EQ(b->MyItemCount(kApple), 3) << c.name;
  }
  // A refused move does not even raise the move event, unlike code 0, which moves nothing but is
  // still announced.
  EXPECT_TRUE(events.events.empty());
  EXPECT_TRUE(Sent().empty());
}

TEST_F(PlayerEquipment, MovesWithAnEntityThatMayNotTakePartAreRefused) {
  ShPlayer* c = Player("c", 14);
  for (ShPlayer* p : {a, b, c}) p->AddToMyItems(kApple, 3, false);
  events.events.clear();
  Sent();
  // Oneself as the other side.
  a->otherEntity = a;
  a->TransferItem(DeltaInv::OtherToMe, kApple, 1, true);
  a->TransferItem(DeltaInv::MeToOther, kApple, 1, true);
  EXPECT_EQ(a->MyItemCount(kApple), 3);
  // A player who trades with someone else.
  a->otherEntity = b;
  // OtherToTrade changes B's offer, which belongs to the trade with C. A may touch it when B's
  // otherEntity points back to A.
  b->otherEntity = c;
  a->TransferItem(DeltaInv::OtherToTrade, kApple, 1, true);
  EXPECT_EQ(b->MyItemCount(kApple), 3);
  // Out of reach.
  b->otherEntity = a;
  b->SetPosition({100, 0, 0});
  a->TransferItem(DeltaInv::OtherToMe, kApple, 1, true);
  a->TransferItem(DeltaInv::OtherToTrade, kApple, 1, true);
  EXPECT_EQ(b->MyItemCount(kApple), 3);
  EXPECT_EQ(b->TradeItemCount(kApple), 0);
  EXPECT_TRUE(events.events.empty());
  EXPECT_TRUE(Sent().empty());
  // Back in reach and trading with A: it goes.
  b->SetPosition({1, 0, 0});
  // The same call as the refused ones, now with B one metre away and trading with A, so the
  // refusals came from those two conditions.
  a->TransferItem(DeltaInv::OtherToTrade, kApple, 1, true);
  EXPECT_EQ(b->TradeItemCount(kApple), 1);
}

TEST_F(PlayerEquipment, Theft) {
  const int32_t illegal = Util::GetPrefabIndex("Illegal");
  struct Case {
    const char* name;
    int jobGroup;
    bool illegalItem;
    bool shopkeeper;
    bool crime;
  } cases[] = {
      {"a citizen takes anything", 0, false, false, true},
      {"a citizen takes contraband", 0, true, false, true},
      {"an officer takes contraband from a searched player", 2, true, false, false},
      {"an officer takes contraband from a shopkeeper", 2, true, true, true},
      {"an officer takes a lawful item", 2, false, false, true},
  };
  for (const auto& c : cases) {
    Book(a).crimes.clear();
    Book(a).jobGroup = c.jobGroup;
    b->inventoryType = c.shopkeeper ? InventoryType::Shop : InventoryType::None;
    const int32_t item = c.illegalItem ? illegal : kApple;
    b->AddToMyItems(item, 1, false);
    a->otherEntity = b;
    // B's otherEntity is not set here, so stealing does not need the victim to take part.
    a->TransferItem(DeltaInv::StealFromOther, item, 1, false);
    // The item moves in every case; the crime is a consequence of the theft and does not stop it.
    EXPECT_EQ(a->MyItemCount(item) > 0, true) << c.name;
    a->myItems.clear();
    std::vector<std::pair<uint8_t, ShPlayer*>> want;
    // An officer, job group 2, is excused when both the item is illegal and the owner is no
    // shopkeeper. If either fails, the theft is booked with B as the victim.
    if (c.crime) want.push_back({CrimeIndex::Theft, b});
    EXPECT_EQ(Book(a).crimes, want) << c.name;
  }
}

TEST_F(PlayerEquipment, WeightAmmoAndTheItemCache) {
  a->AddToMyItems(kApple, 4, false);
  EXPECT_FLOAT_EQ(a->weight, 2);
  // The cache is looked up by class name. It keeps the first item found for a class until that
  // item is gone, then moves on to another one carried, and gives null when none is left.
  EXPECT_EQ(a->GetCachedItem("ShItem"), sm->GetEntity("Apple").get());
  const int32_t illegal = Util::GetPrefabIndex("Illegal");
  a->AddToMyItems(illegal, 1, false);
  EXPECT_EQ(a->GetCachedItem("ShItem"), sm->GetEntity("Apple").get());  // the entry stays
  a->RemoveFromMyItems(kApple, 4, false);
  EXPECT_EQ(a->GetCachedItem("ShItem"), sm->GetEntity("Illegal").get());
  a->RemoveFromMyItems(illegal, 1, false);
  EXPECT_EQ(a->GetCachedItem("ShItem"), nullptr);
  EXPECT_FLOAT_EQ(a->weight, 0);
  // Each removal that used up an item asked the server half once to check the equipment.
  EXPECT_EQ(Book(a).equipmentChecks, (std::vector<int32_t>{kApple, illegal}));
}

TEST_F(PlayerEquipment, FinishingATradeHandsOverTheOtherOfferOrReturnsOnesOwn) {
  a->otherEntity = b;
  a->AddToTradeItems(kApple, 2);
  b->AddToTradeItems(kGun, 1);
  a->lockedTrade = true;
  // True gives A what B offered. A's own 2 apples stay in A's offer, which is why the second call,
  // with false, can still hand them back.
  a->FinishTrade(true);
  EXPECT_EQ(a->MyItemCount(kGun), 1);
  EXPECT_EQ(a->MyItemCount(kApple), 0);
  EXPECT_FALSE(a->lockedTrade);
  a->FinishTrade(false);
  EXPECT_EQ(a->MyItemCount(kApple), 2);
}

// A client's own copy may hear of a removal before the addition.
struct ClientRemoval : ::testing::Test {
  // The scene is declared before the loop that takes its address, so it is built first and
  // destroyed last.
  engine::Scene scene{"Game", 0};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{&scene};
  SceneManager* sm = nullptr;
  ShPlayer* me = nullptr;

  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    // Raises the limit on the length of a frame, so that simulated time is not cut short. Time is
    // shared by the whole process, so TearDown puts back both this limit and a real clock.
    engine::Time::Get().SetMaximumDeltaTime(100000);
    ShManager::isClient = true;
    RegisterEntityClasses();
    RegisterItemClasses();
    engine::GameObject* managers = scene.CreateObject("Managers");
    managers->AddComponent<ShManager>();
    // Set again once ShManager is in place, so the flag is true from here on whatever that
    // component did when it was added.
    ShManager::isClient = true;
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    sm->AddToCollections(
        Template::ParseText(R"({"name": "Apple", "sh": {"class": "ShItem"}})", "t"));
    me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
    loop.Tick();
  }
  void TearDown() override {
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  // Runs frames of 10 ms for that long.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame count. Without it a product such as 2.9999 would be
    // cut down to 2 frames instead of 3.
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      clock->Advance(0.01);
      loop.Tick();
    }
  }
};

TEST_F(ClientRemoval, AHeldCopyKeepsNeitherCollidersNorVideoPlayers) {
  engine::GameObject* o = scene.CreateObject("Tablet");
  auto* item = o->AddComponent<ShItem>();
  engine::GameObject* screen = scene.CreateObject("Screen", o->transform());
  auto* video = screen->AddComponent<engine::VideoPlayer>();
  auto* box = screen->AddComponent<engine::BoxCollider>();
  auto* shown = screen->AddComponent<engine::MeshRenderer>();
  // The collider and the video player sit on a child object, so the clean-up has to search the
  // whole hierarchy. The renderer survives because the held item must still be seen.
  item->InitializeOnPlayer(me);
  EXPECT_TRUE(video->destroyed());
  EXPECT_TRUE(box->destroyed());
  EXPECT_FALSE(shown->destroyed());
}

TEST_F(ClientRemoval, ARemovalWaitsForItsItemAboutASecond) {
  // The item is not there yet, so the removal is kept and tried again every 0.1 s instead of being
  // lost.
  me->TransferItem(DeltaInv::RemoveFromMe, kApple, 1, false);
  Run(0.35);
  me->AddToMyItems(kApple, 1, false);  // checks at 0.1, 0.2, 0.3 found none
  // At 0.38 s the third check is past and the fourth is still to come, so the new apple must still
  // be there.
  Run(0.03);
  EXPECT_EQ(me->MyItemCount(kApple), 1);
  Run(0.12);                              // each wait starts in the frame the last one ended
  EXPECT_EQ(me->MyItemCount(kApple), 0);  // the fourth, near 0.4, removed it

  me->TransferItem(DeltaInv::MeToOther, kApple, 2, false);
  // Ten checks of 0.1 s take about a second. After 1.05 s the removal has been given up, so apples
  // that arrive later are kept.
  Run(1.05);
  me->AddToMyItems(kApple, 2, false);
  Run(0.3);
  EXPECT_EQ(me->MyItemCount(kApple), 2);  // gave up after the tenth check
}

}  // namespace
}  // namespace qw::test
