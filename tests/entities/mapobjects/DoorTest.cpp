/*
 * Checks doors and apartments from both ends of the connection. The server half builds linked
 * doors in a small world, buys apartments, and compares the places created and the exact packets
 * queued for each peer; it also covers map records, save warnings and scaling. The client half
 * loads button labels from generated text, compares which actions show for owners, others and
 * restrained players, and runs actions to compare the requests they send. Packets are compared
 * byte by byte against ones put together with the small builder below.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "entities/core/ShRestrained.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "tests/support/ActionLabels.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "tests/support/RecordingClient.h"
#include "tests/world/FakeMapScene.h"
#include "world/ApartmentPlace.h"
#include "world/EntityParameters.h"
#include "world/Template.h"

namespace qw {
namespace {

// Builds expected packets: the packet id goes in first as one byte, and chained calls append the
// fields. The default constructor has to be declared because inherited constructors do not supply
// one; it starts an empty buffer for data that carries no id.
struct Bytes : test::ByteBuilder<Bytes> {
  using ByteBuilder::ByteBuilder;
  Bytes() = default;
  explicit Bytes(SvPacket id) { b.push_back(static_cast<uint8_t>(id)); }
};

// An exterior with an apartment copy (place 1) from the fixture and an
// interior (place 2) whose door leads out to an apartment door.
struct ApartmentTest : test::ServerWorldFixture {
  ShDoor* inside = nullptr;
  ShApartment* apartment = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterPropertyClasses();
    sm->AddToCollections(Template::ParseText(
        R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})",
        "test"));
    engine::GameObject* interior = scene.CreateObject("2", sm->root());
    // The fixture already holds places 0 and 1, so this one gets index 2, the number the tests use
    // for the interior.
    sm->places.push_back(std::make_unique<Place>(interior));
    inside = Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {0, -50, 2});
    apartment = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {5, 0, 5});
    // The link must exist before Add: an apartment added without a linked door in an interior is
    // logged and left out of core->apartments.
    Link(apartment, inside);
    for (ShEntity* e : {static_cast<ShEntity*>(inside), static_cast<ShEntity*>(apartment)}) {
      e->gameObject()->SetActive(true);
      Add(e);
    }
  }
  // Sets both directions, since SetLinkedDoor is called on one door at a time. Linking a door
  // again replaces its own link but does not touch its former partner, which still points at it.
  static void Link(ShDoor* a, ShDoor* b) {
    a->SetLinkedDoor(b);
    b->SetLinkedDoor(a);
  }
  SvApartment* Sv() const { return apartment->svApartment; }
  static std::vector<uint8_t> Clone(int interior, int copy, int key) {
    return Bytes(ClPacket::CloneInterior).Int(interior).Int(copy).Int(key).b;
  }
};

TEST_F(ApartmentTest, TheApartmentIsRecordedUnderItsInterior) {
  ASSERT_EQ(core->apartments.size(), 1u);
  // The key is the place index of the interior behind the linked door, not the apartment's own ID.
  EXPECT_EQ(core->apartments.at(2).Get(), apartment);
  const auto [entity, scalable, own] =
      test::ReadRecords<msg::cl::EntityRecord, msg::cl::ScalableRecord, msg::cl::ApartmentRecord>(
          test::AddEntityBytes(*Sv()));
  EXPECT_EQ(scalable.localScale, (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(own.limit, 100);
}

TEST_F(ApartmentTest, OwnersGetTheLowestFreeKeyAndTheNextPlace) {
  ShPlayer* ann = Human("ann", 1);
  ShPlayer* bob = Human("bob", 2);
  ShPlayer* cid = Human("cid", 3);
  // Copies under keys 0 and 2 exist.
  auto* zero = static_cast<ApartmentPlace*>(sm->places[1].get());
  // Created at the scene root and not under sm->root(), so it takes a key without adding to the
  // root children that decide the next place index.
  ApartmentPlace two(scene.CreateObject("spare"), 2);
  Sv()->clones = {{0, zero}, {2, &two}};
  // Drops what the setup and the joining players queued, so that the list below holds the purchase
  // alone.
  core->host.sent.clear();

  ApartmentPlace* first = Sv()->SvSetApartmentOwner(ann);
  ASSERT_NE(first, nullptr);
  const int copy = 3;  // root children: exterior, copy 1, interior 2
  // Keys 0 and 2 are taken, so the first purchase fills the gap with 1 and the second, finding 0
  // to 2 in use, gets 3.
  EXPECT_EQ(first->offset, 1);
  EXPECT_EQ(first->GetIndex(), copy);
  // The expected heights fit -100 * (offset + 1): offset 1 gives -200 here and offset 3 gives -400
  // below.
  EXPECT_EQ(first->object()->transform()->localPosition().y, -200);
  EXPECT_EQ(first->svOwner.Get(), ann);
  EXPECT_EQ(ann->ownedApartments.at(apartment), first);
  EXPECT_EQ(Sv()->clones.at(1), first);
  // The door of the copy leads out through the apartment door.
  ASSERT_NE(first->mainDoor(), nullptr);
  EXPECT_EQ(first->GetEntranceApartment(), apartment);

  // Every human builds the copy; only the buyer hears of the purchase.
  std::vector<std::pair<engine::PeerId, std::vector<uint8_t>>> sent;
  // Peer and bytes are paired so that one comparison covers receivers, contents and order: the
  // three clone packets come first and the buyer's confirmation last.
  for (const auto& p : core->host.sent) sent.push_back({p.peer, p.bytes});
  const auto bought = Bytes(ClPacket::BuyApartment).Int(apartment->ID).Int(copy).b;
  EXPECT_EQ(
      sent,
      (std::vector<std::pair<engine::PeerId, std::vector<uint8_t>>>{
          {1, Clone(2, copy, 1)}, {2, Clone(2, copy, 1)}, {3, Clone(2, copy, 1)}, {1, bought}}));

  ApartmentPlace* second = Sv()->SvSetApartmentOwner(bob);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->offset, 3);
  EXPECT_EQ(second->object()->transform()->localPosition().y, -400);

  // A second purchase gives the first copy back and sends nothing.
  core->host.sent.clear();
  EXPECT_EQ(Sv()->SvSetApartmentOwner(ann), first);
  EXPECT_TRUE(core->host.sent.empty());
  EXPECT_FALSE(cid->ownedApartments.contains(apartment));
}

TEST_F(ApartmentTest, RefusedInsideACopyAndWithoutALinkedDoor) {
  ShPlayer* ann = Human("ann", 1);
  // An apartment door inside the copy whose entrance is an apartment.
  auto* copyPlace = static_cast<ApartmentPlace*>(sm->places[1].get());
  auto* copyDoor = Make<ShDoor, SvDoor>("InteriorDoor", Apartment(), {0, -100, 0});
  // A one-way link: the copy's door leads to the apartment, while the apartment stays linked to
  // the interior door.
  copyDoor->SetLinkedDoor(apartment);
  copyDoor->gameObject()->SetActive(true);
  Add(copyDoor);
  copyPlace->SetMainDoor(copyDoor);
  auto* nested = Make<ShApartment, SvApartment>("ApartmentDoor", Apartment(), {1, -100, 0});
  // The nested apartment gets a proper interior door, so a missing link cannot be what refuses it.
  // This also turns the interior door's own link away from the first apartment.
  Link(nested, inside);
  nested->gameObject()->SetActive(true);
  Add(nested);

  // An apartment whose linked door is missing is logged, not registered.
  engine::LogCapture log;
  auto* loose = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {9, 0, 9});
  loose->gameObject()->SetActive(true);
  Add(loose);
  EXPECT_TRUE(log.Contains("[SVR] Apartment ApartmentDoor has no linked door in an interior"));
  EXPECT_EQ(core->apartments.size(), 1u);

  // Counted after all doors are placed, so an unchanged count shows that a refused purchase leaves
  // no half-built copy behind.
  const int children = sm->root()->childCount();
  core->host.sent.clear();
  EXPECT_EQ(nested->svApartment->SvSetApartmentOwner(ann), nullptr);
  EXPECT_EQ(loose->svApartment->SvSetApartmentOwner(ann), nullptr);
  EXPECT_TRUE(core->host.sent.empty());
  EXPECT_EQ(sm->root()->childCount(), children);
  EXPECT_TRUE(ann->ownedApartments.empty());
}

TEST_F(ApartmentTest, MapRecordsKeepTheKeyTheLinkAndTheStoredLimit) {
  auto record = apartment->Parameters();
  auto* r = dynamic_cast<ApartmentParameters*>(record.get());
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->hasOther);
  // Place 2 is the interior, and its door is the only child created there, hence child 0.
  EXPECT_EQ(r->otherIndex, (ChildIndex{2, 0}));
  EXPECT_FALSE(r->hasKey);

  struct Case {
    int32_t stored, applied;
  };
  // A stored limit of 0 is applied as 100, but the record written afterwards must still say 0.
  // Case {100, 100} shows that a stored 100 is likewise written back as 100, so the two stay
  // distinct in the file.
  for (Case c : {Case{0, 100}, Case{100, 100}, Case{7, 7}}) {
    SCOPED_TRACE(c.stored);
    r->limit = c.stored;
    r->value = 2500;
    r->hasKey = true;
    r->keyIndex = 1234;  // no template has it: kept as read
    // The fake map collects the link as a pending action instead of resolving it; the loop below
    // runs it by hand with the interior door.
    test::FakeMapScene map;
    apartment->ApplyParameters(*r, map);
    // The map reader resolves the link once the whole map is placed.
    for (const auto& pair : map.map().childActionPairs) pair.action(inside);
    EXPECT_EQ(apartment->limit, c.applied);
    EXPECT_EQ(apartment->value, 2500);
    auto again = apartment->Parameters();
    // Comparing the whole JSON also covers the unknown key and the link, not just the limit and
    // value.
    EXPECT_EQ(again->ToJson(), r->ToJson());
  }
}

TEST_F(ApartmentTest, SavingReportsADoorWithoutItsOtherDoor) {
  engine::LogCapture log;
  // Run first with the link intact, so the warning found later can only come from the link being
  // removed.
  inside->CheckSave();
  EXPECT_FALSE(log.Contains("missing Other Door reference"));
  inside->SetLinkedDoor(nullptr);
  inside->CheckSave();
  EXPECT_TRUE(
      log.Contains("[BLDR] InteriorDoor missing Other Door reference Pos: (0, -50, 2) Int: 2"));
}

TEST_F(ApartmentTest, SetScaleGoesToEveryOtherHuman) {
  Human("ann", 1);
  Human("bob", 2);
  apartment->svApartment->SvSetScale({2, 3, 4});
  EXPECT_EQ(apartment->MainT()->localScale(), (engine::Vector3{2, 3, 4}));
  const auto want = Bytes(ClPacket::SetScale).Int(apartment->ID).Vec({2, 3, 4}).b;
  // Two humans and two packets: neither of them made the change, so neither is left out.
  ASSERT_EQ(core->host.sent.size(), 2u);
  for (const auto& p : core->host.sent) EXPECT_EQ(p.bytes, want);
}

// ---- the client's actions ----

// The label lists: Door "Enter", Apartment its four, Entity the eight.
std::string Translations() {
  // One slot per ButtonIndex value. Kinds not filled in below are still written as empty lists,
  // because the position in the array decides which kind a list belongs to.
  std::vector<std::vector<std::string>> kinds(kButtonIndexCount);
  kinds[static_cast<int>(ButtonIndex::Door)] = {"Enter"};
  kinds[static_cast<int>(ButtonIndex::Apartment)] = {"Security Panel", "Preview", "Buy", "Sell"};
  kinds[static_cast<int>(ButtonIndex::Entity)] = {"Shop",    "View", "Crack",       "Value",
                                                  "Collect", "Apps", "Video panel", "Video sync"};
  std::string text = "[";
  for (size_t k = 0; k < kinds.size(); ++k) {
    text += k ? ",{\"translations\":[" : "{\"translations\":[";
    for (size_t i = 0; i < kinds[k].size(); ++i)
      text += (i ? "," : "") + std::string("{\"EN\":\"") + kinds[k][i] + "\"}";
    text += "]}";
  }
  return text + "]";
}

using FakeClient = test::RecordingClient;

// The client side without a network: a recording client stands in for the connection and keeps
// each request's bytes, and "me" is the local player whose equipment and apartments decide what
// shows.
struct DoorActions : ::testing::Test {
  engine::Scene scene{"Game", 0};
  ShManager* shm = nullptr;
  FakeClient* client = nullptr;
  ShPlayer* me = nullptr;

  void SetUp() override {
    ShManager::isClient = true;
    RegisterEntityClasses();
    RegisterPropertyClasses();
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    ShManager::isClient = true;
    client = managers->AddComponent<FakeClient>();
    me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
    client->local = me;
    ASSERT_TRUE(ActionInfo::LoadButtonsFromText(Translations()));
  }
  void TearDown() override {
    // The labels and the client flag are shared by the whole process and would otherwise reach
    // later tests.
    ActionInfo::ResetButtons();
    ShManager::isClient = false;
  }
  // Puts the shared and the client component on one object, shared first, then gives the entity
  // the ID that its requests will carry.
  template <class Sh, class Cl>
  Cl* Entity(int32_t id) {
    engine::GameObject* o = scene.CreateObject("Door");
    auto* sh = o->AddComponent<Sh>();
    auto* cl = o->AddComponent<Cl>();
    sh->PreInitialize(id, shm, client);
    return cl;
  }
  // The action tests treat a player as restrained when the current equipable is a ShRestrained.
  void Restrain() { me->curEquipable = scene.CreateObject("Cuffs")->AddComponent<ShRestrained>(); }
  // Runs the first action that has this label and is shown at that moment. A hidden action counts
  // as missing and fails the test, so callers must set up ownership and restraint first.
  static void Choose(ClActionable& c, const std::string& label) {
    for (ActionInfo& a : c.Actions())
      if (a.translation.Text() == label && a.Shown()) return a.ActionMethod();
    ADD_FAILURE() << "no shown action " << label;
  }
};

const std::vector<std::string> kEntityTail{"Shop",    "View", "Crack",       "Value",
                                           "Collect", "Apps", "Video panel", "Video sync"};

TEST_F(DoorActions, OwnersOthersAndRestrainedPlayers) {
  auto* door = Entity<ShDoor, ClDoor>(7);
  auto* flat = Entity<ShApartment, ClApartment>(8);
  std::vector<std::string> all{"Enter"};
  all.insert(all.end(), kEntityTail.begin(), kEntityTail.end());
  EXPECT_EQ(test::Labels(*door), all);
  // Labels come in a fixed order: the door's own, the general entity ones, then the apartment's
  // four.
  all.insert(all.end(), {"Security Panel", "Preview", "Buy", "Sell"});
  EXPECT_EQ(test::Labels(*flat), all);

  struct Case {
    const char* who;
    bool owner, restrained;
    std::vector<std::string> door, apartment;
  };
  // The apartment's "Value" is its buy test too (a price to ask for).
  const Case cases[] = {
      {"other", false, false, {"Enter"}, {"Value", "Security Panel", "Preview", "Buy"}},
      {"owner", true, false, {"Enter"}, {"Enter", "Security Panel", "Sell"}},
      {"restrained other", false, true, {}, {"Value", "Security Panel", "Buy"}},
      {"restrained owner", true, true, {}, {"Security Panel"}},
  };
  // Declared outside the loop because ownedApartments keeps its address while the cases run.
  ApartmentPlace copy(scene.CreateObject("copy"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    // The same player serves all four cases, so ownership and restraint are cleared before each
    // one is applied.
    me->ownedApartments.clear();
    if (c.owner) me->ownedApartments[flat->apartment] = &copy;
    me->curEquipable.Reset();
    if (c.restrained) Restrain();
    EXPECT_EQ(test::Shown(*door), c.door);
    EXPECT_EQ(test::Shown(*flat), c.apartment);
  }
}

TEST_F(DoorActions, RequestsCarryTheEntityID) {
  auto* flat = Entity<ShApartment, ClApartment>(8);
  Choose(*flat, "Security Panel");
  Choose(*flat, "Preview");
  Choose(*flat, "Buy");
  ApartmentPlace copy(scene.CreateObject("copy"), 0);
  // Preview and Buy show only to players who do not own the apartment, Enter and Sell only to its
  // owner, so ownership has to change at this point. Preview and Enter send the same packet.
  me->ownedApartments[flat->apartment] = &copy;
  Choose(*flat, "Enter");
  Choose(*flat, "Sell");
  EXPECT_EQ(client->sent, (std::vector<std::vector<uint8_t>>{
                              Bytes(SvPacket::SecurityPanel).Int(8).b,
                              Bytes(SvPacket::EnterDoor).Int(8).b,
                              Bytes(SvPacket::BuyApartment).Int(8).b,
                              Bytes(SvPacket::EnterDoor).Int(8).b,
                              Bytes(SvPacket::SellApartment).Int(8).b,
                          }));
}

TEST_F(DoorActions, TheAddEntityDataCarriesScaleAndLimit) {
  auto* flat = Entity<ShApartment, ClApartment>(8);
  // Scale, then limit, without a packet id, as the entity reads only its own part. Nothing may
  // remain afterwards, or whatever is read next would start at the wrong byte.
  const auto bytes = Bytes().Vec({2, 1, 3}).Int(40).b;
  MyReader r = msg::Open(bytes);
  ASSERT_TRUE(flat->ClEntityData(r));
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(flat->apartment->MainT()->localScale(), (engine::Vector3{2, 1, 3}));
  EXPECT_EQ(flat->apartment->limit, 40);
}

}  // namespace
}  // namespace qw
