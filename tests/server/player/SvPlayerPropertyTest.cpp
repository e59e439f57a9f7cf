// Apartments, furniture and their saving on a headless server scene with a
// real server manager, a real database file and a recording transport: an
// apartment door in the exterior leads into an interior, and owners get
// copies of it. Furniture bought, sold and priced; the requests the rules
// decide; an owner's copies removed with what they hold when it leaves; a
// character saved inside its copy and restored with the copy's furniture
// and parked transport; a restored knock-out told to the clients; and the
// held messages of a client that never reports its world built.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Scenes.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShFurniture.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/transports/ShTransport.h"
#include "entities/transports/SvTransport.h"
#include "entities/transports/TransportClasses.h"
#include "foundation/Buffers.h"
#include "foundation/DeltaInv.h"
#include "foundation/PacketInfo.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "world/ApartmentPlace.h"
#include "world/Template.h"

namespace qw {
namespace {

// The manager asks its world for a host, and this one answers with a transport that keeps the
// packets sent, so a test can read back what reached a given client through Of and Said.
struct RecordingWorld : StandInWorld {
  test::RecordingNetHost host;
  engine::NetHost* Host() override { return &host; }
};

// The world, parts and process are members because the manager is given their addresses. They have
// to outlive it, which holds because TearDown destroys the manager while the fixture still exists.
struct Property : test::ServerWorldFixture {
  test::TempDir dir{"qwproperty"};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  // Spawn takes a new number for each player, so packets recorded for one client can be told from
  // those of another.
  engine::PeerId nextPeer = 50;
  ShApartment* apartment = nullptr;
  ShDoor* inside = nullptr;
  // Template indices rather than entity IDs. They are valid only after SetUp has parsed the
  // templates below, and the same numbers appear in saved records.
  std::int32_t money = 0, table = 0, chest = 0, soup = 0;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    engine::Scenes::SetActive(&scene);
    // The classes are registered before the templates are parsed, because the templates name their
    // classes by string.
    RegisterItemClasses();
    RegisterPropertyClasses();
    RegisterTransportClasses();
    // The numbers are chosen for the sums in the tests: a table at 7 halves to 3, a chest at 40 is
    // beyond a purse of 10, and a soup is worth 4. Stool has the table's price but does not set
    // needItem to false, which is what makes buying one fail.
    for (const char* t : {
             R"({"name": "Money", "sh": {"class": "ShItem"}})",
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Soup", "sh": {"class": "ShItem", "properties": {"value": 4}}})",
             R"({"name": "Cuffed", "sh": {"class": "ShRestrained", "properties":
                 {"needItem": false, "restraint": "Cuffs"}}, "sv": {"class": "SvRestrained"}})",
             R"({"name": "Cuffs", "sh": {"class": "ShItem"}})",
             R"({"name": "Table", "sh": {"class": "ShFurniture", "properties":
                 {"value": 7, "needItem": false}}, "sv": {"class": "SvFurniture"}})",
             R"({"name": "Stool", "sh": {"class": "ShFurniture", "properties": {"value": 7}},
                 "sv": {"class": "SvFurniture"}})",
             R"({"name": "Chest", "sh": {"class": "ShFurniture", "properties":
                 {"value": 40, "needItem": false, "inventoryType": 1}},
                 "sv": {"class": "SvFurniture"}})",
             R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})",
             R"({"name": "Cart", "sh": {"class": "ShTransport", "properties": {"maxStat": 100}},
                 "sv": {"class": "SvTransport"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // These lookups go by name, so they have to follow the loop that adds the templates.
    shm->money = sm->GetEntity("Money");
    shm->hands = sm->GetEntity("Hands");
    money = Util::GetPrefabIndex("Money");
    table = Util::GetPrefabIndex("Table");
    chest = Util::GetPrefabIndex("Chest");
    soup = Util::GetPrefabIndex("Soup");
    manager = scene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    manager->api = std::make_unique<QWAPI>();
    manager->api->Jobs.emplace_back(new JobInfo(nullptr, "Citizen", "", CharacterType::All, 0,
                                                GroupIndex::Citizen, 0, {}, 1, 0, {}, {}));
    GameEvents::SetSink(&events);
    // The file lies in the fixture's own temporary directory, so a test does not find characters
    // saved by another. If the database is not ready, the fatal assertion ends SetUp and the test
    // body is skipped.
    manager->database = std::make_unique<Driver>(manager, (dir.path / "users.db").string(), "");
    ASSERT_TRUE(manager->database->Ready());

    // Place 2: the interior behind the apartment door.
    engine::GameObject* interior = scene.CreateObject("2", sm->root());
    // The position in this list is the place index. Saved apartments refer to this interior as 2,
    // so adding a place ahead of it would break the records the tests write by hand.
    sm->places.push_back(std::make_unique<Place>(interior));
    inside = Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {0, -50, 2});
    apartment = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {5, 0, 5});
    apartment->value = 2000;
    // The doors are linked in both directions before either is initialised.
    apartment->SetLinkedDoor(inside);
    inside->SetLinkedDoor(apartment);
    for (ShEntity* e : {static_cast<ShEntity*>(inside), static_cast<ShEntity*>(apartment)}) {
      e->gameObject()->SetActive(true);
      Live(e);
    }
  }
  void TearDown() override {
    // The order matters: the driver was built with a pointer to the manager, so it is disposed
    // while the manager is alive, and the manager's object goes before the base fixture takes down
    // the scene.
    manager->database->Dispose();
    scene.DestroyImmediate(manager->gameObject());
    engine::Scenes::SetActive(nullptr);
    ServerWorldFixture::TearDown();
  }

  // Makes a built entity part of the running server. The ID comes from the manager's pool, and it
  // is what requests, packets and Gone refer to, so an entity has to pass through here before a
  // test uses its ID.
  void Live(ShEntity* e) {
    e->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    e->Initialize();
  }
  // Puts a connected human player into the world without a login. Name, kind and connection are
  // set before Live, so initialisation already sees them. Without a parent the player stands in
  // the exterior, at its origin unless a position is given.
  SvPlayer* Spawn(const std::string& name, engine::Transform* parent = nullptr,
                  engine::Vector3 at = {}) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", parent ? parent : Exterior(), at);
    p->characterType = CharacterType::Human;
    p->isHuman = true;
    p->username = name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    sv->connection = nextPeer++;
    p->gameObject()->SetActive(true);
    Live(p);
    // With this flag set, messages pile up in the player's queue instead of reaching the
    // transport, and Of and Said would find nothing.
    sv->holdPackets = false;
    return sv;
  }
  // The player's own copy, with the player standing in it.
  ApartmentPlace* MoveIn(SvPlayer* sv) {
    ApartmentPlace* copy = apartment->svApartment->SvSetApartmentOwner(sv->player);
    // A fatal assertion cannot be used in a function that returns a value, so a missing copy is
    // reported here and the parent is left unchanged. Callers get the null pointer.
    EXPECT_NE(copy, nullptr);
    // Only the parent changes. No door is used, so no enter request or its event is involved.
    if (copy) sv->player->SetParent(copy->object()->transform());
    return copy;
  }
  template <class T = ShFurniture>
  T* Furnish(const char* name, ApartmentPlace* copy, engine::Vector3 local) {
    // Make builds the piece from the class alone, without the template's properties, so the ones
    // the tests rely on are copied by hand below. A test that needs another property has to add it
    // there.
    auto* e = Make<T, SvFurniture>(name, copy->object()->transform(), {});
    // The template's settings, as a copy made from it has them.
    const auto* prototype = sm->GetEntity<ShFurniture>(Util::GetPrefabIndex(name));
    e->value = prototype->value;
    e->inventoryType = prototype->inventoryType;
    // Set after parenting, so the position is relative to the copy. Saved records use the same
    // frame: a chest furnished at {2, 0, 3} is stored with exactly those numbers, wherever the
    // copy lies in the world.
    e->MainT()->SetLocalPosition(local);
    e->gameObject()->SetActive(true);
    Live(e);
    return e;
  }
  void Clear() { world.host.sent.clear(); }
  // Returns whole packets in the order they were sent. Byte 0 is the packet id, so the first field
  // of the payload starts at offset 1.
  std::vector<std::vector<std::uint8_t>> Of(engine::PeerId peer, ClPacket id) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : world.host.To(peer))
      if (static_cast<ClPacket>(p.bytes[0]) == id) out.push_back(p.bytes);
    return out;
  }
  // Reads the text of each game message sent to this player since the last Clear. The id byte is
  // skipped first, and the player must have a connection.
  std::vector<std::string> Said(const SvPlayer* sv) const {
    std::vector<std::string> out;
    for (const auto& b : Of(*sv->connection, ClPacket::GameMessage)) {
      MyReader r{std::span<const std::uint8_t>(b)};
      r.ReadByte();
      out.push_back(r.ReadString());
    }
    return out;
  }
  static bool Gone(const ShEntity* e) { return !EntityCollections::FindByID(e->ID); }
  // The offset counts from the start of the packet, id included: 1 is the first field, and 5 is
  // whatever follows a first field of four bytes.
  static std::int32_t IntAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    MyReader r{std::span<const std::uint8_t>(b)};
    for (std::size_t i = 0; i < at; ++i) r.ReadByte();
    return r.ReadInt32();
  }
};

TEST_F(Property, FurnitureIsSoldForHalfItsValueOnlyFromTheSellersOwnCopyAndEmpty) {
  SvPlayer* ann = Spawn("ann");
  SvPlayer* bob = Spawn("bob");
  ApartmentPlace* annCopy = MoveIn(ann);
  ApartmentPlace* bobCopy = MoveIn(bob);
  auto* annTable = Furnish("Table", annCopy, {1, 0, 1});
  auto* bobTable = Furnish("Table", bobCopy, {1, 0, 1});
  auto* annChest = Furnish("Chest", annCopy, {2, 0, 1});
  // One soup is enough to make the chest count as filled and block its sale.
  annChest->myItems[soup] =
      InventoryItem(engine::Handle<ShItem>(sm->GetEntity<ShItem>(soup)), 1, 0);

  ann->SvSellFurniture(bobTable->ID);  // another's copy
  ann->SvSellFurniture(annChest->ID);
  // The whole list is compared, so this also shows that the attempt on bob's table was refused
  // without a message.
  EXPECT_EQ(Said(ann), std::vector<std::string>{"Must be empty to sell"});
  EXPECT_FALSE(Gone(bobTable));
  EXPECT_FALSE(Gone(annChest));
  ann->SvSellFurniture(annTable->ID);
  EXPECT_TRUE(Gone(annTable));
  // Ann began with no money, so the 3 is the sale alone: half of 7, rounded down. Neither refused
  // sale paid anything.
  EXPECT_EQ(ann->player->MyMoneyCount(), 3);  // 7 / 2

  // Out in the street nothing sells.
  auto* second = Furnish("Table", annCopy, {3, 0, 1});
  // The table stays in her copy. Only the seller has moved, so it is her own place that decides.
  ann->player->SetParent(Exterior());
  ann->SvSellFurniture(second->ID);
  EXPECT_FALSE(Gone(second));
}

TEST_F(Property, FurnitureIsChargedOnlyWhenThePlayerCanTakeItInHand) {
  SvPlayer* ann = Spawn("ann");
  // Ten covers a table at 7 but not a chest at 40.
  ann->player->TransferItem(DeltaInv::AddToMe, money, 10, false);
  // The one charged case stands last, so the refused ones start with the full 10 and none fails
  // merely for lack of money spent earlier. The event check after the loop also relies on that
  // order.
  struct Case {
    const char* what;
    bool atHome, restrained;
    std::int32_t index;
    bool charged;
  } cases[] = {
      {"in the street", false, false, table, false},
      {"no such template", true, false, soup, false},
      {"too dear", true, false, chest, false},
      {"restrained", true, true, table, false},
      {"a piece that must be carried first", true, false, Util::GetPrefabIndex("Stool"), false},
      {"at home", true, false, table, true},
  };
  ApartmentPlace* copy = MoveIn(ann);
  for (const Case& c : cases) {
    ann->player->SetParent(c.atHome ? copy->object()->transform() : Exterior());
    // Cuffed does not need an item, so it can be equipped directly. The end of the loop puts the
    // hands back, or the next cases would be refused for the restraint instead of their own
    // reason.
    if (c.restrained) ann->player->SetEquipable(Util::GetPrefabIndex("Cuffed"), true);
    const std::int32_t before = ann->player->MyMoneyCount();
    // Cleared after the setup of the case, so that only what the purchase itself says and raises
    // is looked at.
    Clear();
    events.events.clear();
    ann->SvBuyFurniture(c.index);
    EXPECT_EQ(ann->player->MyMoneyCount(), before - (c.charged ? 7 : 0)) << c.what;
    EXPECT_EQ(Said(ann),
              c.charged ? std::vector<std::string>{} : std::vector<std::string>{"Unable"})
        << c.what;
    if (c.restrained) ann->player->SetEquipable(Util::GetPrefabIndex("Hands"), true);
  }
  ASSERT_FALSE(events.events.empty());
  // The events are those of the last case, where nothing is equipped after the purchase. The event
  // therefore shows that the bought table was put in ann's hand.
  EXPECT_EQ(events.events.back().id, static_cast<int>(GameSourceEvent::PlayerSetEquipable));
  Clear();
  ann->SvGetEntityValue(apartment->ID);
  EXPECT_EQ(Said(ann), std::vector<std::string>{"$2000"});
}

TEST_F(Property, RequestsTheRulesDecideRaiseTheirEventOnlyForWhatTheyName) {
  SvPlayer* ann = Spawn("ann");
  SvPlayer* bob = Spawn("bob");
  // The cases run in order on the same two players and door. The refused ones give an ID of the
  // wrong kind, such as a player where a door is wanted, or one that belongs to nothing.
  struct Case {
    const char* what;
    std::function<void()> call;
    GameSourceEvent event;
    bool raised;
  } cases[] = {
      {"buy", [&] { ann->SvBuyApartment(apartment->ID); }, GameSourceEvent::PlayerBuyApartment,
       true},
      {"buy a player", [&] { ann->SvBuyApartment(bob->player->ID); },
       GameSourceEvent::PlayerBuyApartment, false},
      {"sell", [&] { ann->SvSellApartment(apartment->ID); }, GameSourceEvent::PlayerSellApartment,
       true},
      {"panel", [&] { ann->SvSecurityPanel(apartment->ID); }, GameSourceEvent::PlayerSecurityPanel,
       true},
      {"invite", [&] { ann->SvInvite(bob->player->ID); }, GameSourceEvent::PlayerInvite, true},
      {"invite a door", [&] { ann->SvInvite(apartment->ID); }, GameSourceEvent::PlayerInvite,
       false},
      {"kick out", [&] { ann->SvKickOut(bob->player->ID); }, GameSourceEvent::PlayerKickOut, true},
      {"video", [&] { ann->SvVideoPanel(apartment->ID); }, GameSourceEvent::PlayerVideoPanel, true},
      {"video of nothing", [&] { ann->SvVideoPanel(424242); }, GameSourceEvent::PlayerVideoPanel,
       false},
      {"enter", [&] { ann->SvEnterDoor(apartment->ID, ann->player, false); },
       GameSourceEvent::PlayerEnterDoor, true},
      {"enter a player", [&] { ann->SvEnterDoor(bob->player->ID, ann->player, false); },
       GameSourceEvent::PlayerEnterDoor, false},
  };
  for (const Case& c : cases) {
    events.events.clear();
    c.call();
    // Only the first event is compared. A request that raised some other event ahead of the
    // expected one would count as not raised.
    const bool raised = !events.events.empty() && events.events[0].id == static_cast<int>(c.event);
    EXPECT_EQ(raised, c.raised) << c.what;
  }
}

TEST_F(Property, AnOwnerLeavingRemovesEachCopyWithWhatItHoldsAndTellsEveryone) {
  // A second apartment, into an interior of its own (place 3).
  engine::GameObject* interior = scene.CreateObject("3", sm->root());
  sm->places.push_back(std::make_unique<qw::Place>(interior));
  auto* otherInside = Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {0, -50, 2});
  auto* other = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {15, 0, 5});
  other->SetLinkedDoor(otherInside);
  otherInside->SetLinkedDoor(other);
  for (ShEntity* e : {static_cast<ShEntity*>(otherInside), static_cast<ShEntity*>(other)}) {
    e->gameObject()->SetActive(true);
    Live(e);
  }
  SvPlayer* ann = Spawn("ann");
  SvPlayer* bob = Spawn("bob");
  ApartmentPlace* first = MoveIn(ann);
  ApartmentPlace* second = other->svApartment->SvSetApartmentOwner(ann->player);
  ASSERT_NE(second, nullptr);
  auto* t1 = Furnish("Table", first, {1, 0, 1});
  auto* t2 = Furnish("Table", second, {1, 0, 1});
  // The owner is out in the street, so the copies are removed because she leaves and not because
  // of where she stands.
  ann->player->SetParent(Exterior());
  bob->player->SetParent(second->object()->transform());  // a visitor
  // Read before the destruction, since the indices shift as places are removed. The expected
  // messages below depend on the first copy having the lower one, hence the assertion.
  const int firstIndex = first->GetIndex(), secondIndex = second->GetIndex();
  ASSERT_LT(firstIndex, secondIndex);
  const std::size_t places = sm->places.size();
  Clear();
  ann->player->Destroy();

  EXPECT_TRUE(Gone(t1));
  EXPECT_TRUE(Gone(t2));
  // Two places fewer: the copies are gone, while the two interiors they were made from remain.
  EXPECT_EQ(sm->places.size(), places - 2);
  EXPECT_TRUE(apartment->svApartment->clones.empty());
  EXPECT_TRUE(other->svApartment->clones.empty());
  // The visitor survived and stands outside the door it came in by.
  EXPECT_FALSE(Gone(bob->player));
  // Index 0 is the exterior.
  EXPECT_EQ(bob->player->GetPlaceIndex(), 0);
  std::vector<std::int32_t> removed;
  for (const auto& b : Of(*bob->connection, ClPacket::DestroyApartment))
    removed.push_back(IntAt(b, 1));
  // Each index as it was when that copy went: the second moved down by one.
  EXPECT_EQ(removed, (std::vector<std::int32_t>{firstIndex, secondIndex - 1}));
}

TEST_F(Property, ACharacterSavedInItsCopyComesBackOutsideWithTheCopyRebuilt) {
  SvPlayer* ann = Spawn("ann");
  // Set by hand, because this player does not go through ApplyPlayerData.
  ann->restoreComplete = true;
  ApartmentPlace* copy = MoveIn(ann);
  copy->svSecurity = 0.5f;
  copy->svPasscode = "1234";
  auto* box = Furnish("Chest", copy, {2, 0, 3});
  box->myItems[soup] = InventoryItem(engine::Handle<ShItem>(sm->GetEntity<ShItem>(soup)), 2, 0);
  Furnish("Table", copy, {-1, 0, 1});
  // The cart is made by the manager and placed in world coordinates, so the copy's position is
  // added to the offset.
  auto* cart = manager->AddNewEntity<ShTransport>(
      sm->GetEntity("Cart"), copy,
      copy->object()->transform()->position() + engine::Vector3{4, 0, 6},
      engine::Quaternion::Identity(), false);
  ASSERT_NE(cart, nullptr);
  cart->svTransport->SvSetTransportOwner(ann->player);
  // Below the template's top of 100, so that restoring the cart has damage to report.
  cart->health = 60;
  ann->player->SetStance(StanceIndex::KnockedOut);
  ASSERT_TRUE(ann->Save());

  User stored;
  ASSERT_TRUE(manager->TryGetUserData("ann", stored));
  const Character& c = stored.Character;
  // The copy goes when its owner leaves, so the record holds the exterior and the spawn point of
  // the apartment door instead of a place that would no longer exist.
  EXPECT_EQ(c.PlaceIndex, 0);
  EXPECT_EQ(c.Position, apartment->SpawnPoint()->position());
  ASSERT_EQ(c.Apartments.size(), 1u);
  const ApartmentSave& a = c.Apartments[0];
  // The index of the interior behind the door, not that of ann's copy, which differs from one
  // visit to the next.
  EXPECT_EQ(a.Index, 2);
  EXPECT_EQ(a.PurchasePrice, 2000);
  EXPECT_EQ(a.Passcode, std::optional<std::string>("1234"));
  // The chest and the table. The cart is stored apart, under Transports, because it carries
  // ownership and health.
  ASSERT_EQ(a.Entities.size(), 2u);
  EXPECT_EQ(a.Entities[0].Index, chest);
  EXPECT_EQ(a.Entities[0].Position, (engine::Vector3{2, 0, 3}));
  EXPECT_EQ(a.Entities[0].Inventory, (std::map<std::int32_t, std::int32_t>{{soup, 2}}));
  ASSERT_EQ(a.Transports.size(), 1u);
  EXPECT_TRUE(a.Transports[0].Owned);
  EXPECT_FLOAT_EQ(a.Transports[0].Health, 60);

  // The record was read before this, so saving on leave cannot alter what is restored below.
  ann->player->Destroy();
  EXPECT_TRUE(apartment->svApartment->clones.empty());

  // The next visit, on the same map.
  SvPlayer* back = Spawn("ann");
  back->PlayerData = stored;
  // The same map name leads to the apartment being rebuilt. A different one would pay it out
  // instead.
  back->PlayerData.Character.MapName = manager->settings.map;
  // Edited by hand: an object whose pose is not a number, and a count
  // below zero, are left out.
  ApartmentSave& edited = back->PlayerData.Character.Apartments[0];
  // A copy of the chest's entry with one coordinate spoiled. The record now lists three objects,
  // of which two are expected back.
  ApartmentEntity broken = edited.Entities[0];
  broken.Position.x = std::numeric_limits<float>::quiet_NaN();
  edited.Entities.push_back(broken);
  // Entry 1 is the table, which was saved empty. After the restore it must hold no soup entry at
  // all, rather than a negative or zero count.
  edited.Entities[1].Inventory[soup] = -5;
  // Spawn gives the player a peer number but does not enter it among the manager's connections.
  manager->connections.emplace(*back->connection, ConnectionData(*back->connection));
  Clear();
  events.events.clear();
  // The restore is a routine that runs over several frames, so the clock is advanced twice before
  // the results are read.
  manager->StartRoutine(
      SvPlayer::ApplyPlayerData(*manager, engine::Handle<ShPlayer>(back->player)));
  Advance(0.02);
  Advance(0.02);
  ASSERT_EQ(back->player->ownedApartments.size(), 1u);
  ApartmentPlace* rebuilt = back->player->ownedApartments.begin()->second;
  EXPECT_EQ(rebuilt->svPasscode, "1234");
  EXPECT_FLOAT_EQ(rebuilt->svSecurity, 0.5f);
  std::vector<ShEntity*> objects;
  ShTransport* parked = nullptr;
  for (engine::Transform* child : rebuilt->object()->transform()->children()) {
    auto* e = child->gameObject()->GetComponent<ShEntity>();
    // The copy has the interior's door among its children, and that is not furniture.
    if (!e || e->IsDoor()) continue;
    if (auto* t = dynamic_cast<ShTransport*>(e))
      parked = t;
    else
      objects.push_back(e);
  }
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->index, chest);
  EXPECT_EQ(objects[0]->MainT()->localPosition(), (engine::Vector3{2, 0, 3}));
  EXPECT_EQ(objects[0]->myItems.at(soup).count, 2);
  EXPECT_EQ(objects[1]->myItems.count(soup), 0u);
  // No subscriber set is left on the chest, so it is no longer limited to chosen clients.
  EXPECT_EQ(objects[0]->svEntity->subscribers, nullptr) << "public once announced";
  ASSERT_NE(parked, nullptr);
  EXPECT_EQ(parked->Owner(), back->player);
  // The two objects reach the clients in one message of two records.
  const auto arrays = Of(*back->connection, ClPacket::AddEntityArray);
  ASSERT_EQ(arrays.size(), 1u);
  // The damage the stored health implies goes to the rules.
  bool damaged = false;
  // Health 60 of 100 leaves 40 to be dealt as damage. Only the presence of the event is checked
  // here, not its amount.
  for (const auto& e : events.events)
    damaged |= e.id == static_cast<int>(GameSourceEvent::MovableDamage);
  EXPECT_TRUE(damaged);
  // The knock-out is restored and told.
  EXPECT_TRUE(back->player->IsKnockedOut());
  bool told = false;
  // The packet holds the player's ID in bytes 1 to 4 and the stance in byte 5.
  for (const auto& b : Of(*back->connection, ClPacket::Stance))
    told |= IntAt(b, 1) == back->player->ID &&
            b.at(5) == static_cast<std::uint8_t>(StanceIndex::KnockedOut);
  EXPECT_TRUE(told);
}

TEST_F(Property, ARestoredHeldItemAndBoundSightAreToldAndAnEmptyCopyIsAnnouncedToo) {
  // The stick's grip of 3 is listed in the scope's usableGrips, which lets the scope be bound to
  // it. Neither needs an item, so the player's inventory can stay empty.
  for (const char* t : {
           R"({"name": "Stick", "sh": {"class": "ShWeapon", "properties": {"needItem": false,
               "grip": 3}}, "sv": {"class": "SvWeapon"}})",
           R"({"name": "Scope", "sh": {"class": "ShSight", "properties": {"needItem": false,
               "usableGrips": [3]}}, "sv": {"class": "SvSight"}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  const std::int32_t stick = Util::GetPrefabIndex("Stick");
  const std::int32_t scope = Util::GetPrefabIndex("Scope");
  SvPlayer* ann = Spawn("ann");
  ann->restoreComplete = true;
  // Saving a plain character first gives a complete record, in which only the fields under test
  // are then changed.
  ASSERT_TRUE(ann->Save());
  User stored;
  ASSERT_TRUE(manager->TryGetUserData("ann", stored));
  ann->player->Destroy();

  // Bob stands close to where ann comes back, so he is among those who must hear what she holds.
  SvPlayer* bob = Spawn("bob", nullptr, {1, 0, 1});
  SvPlayer* back = Spawn("ann");
  back->PlayerData = stored;
  Character& c = back->PlayerData.Character;
  c.MapName = manager->settings.map;
  c.EquipableIndex = stick;
  c.Bindings = {BindingSave(stick, {scope})};
  ApartmentSave empty;
  empty.Index = 2;
  empty.PurchasePrice = 2000;
  c.Apartments = {empty};
  manager->connections.emplace(*back->connection, ConnectionData(*back->connection));
  Clear();
  manager->StartRoutine(
      SvPlayer::ApplyPlayerData(*manager, engine::Handle<ShPlayer>(back->player)));
  Advance(0.02);
  Advance(0.02);

  ASSERT_NE(back->player->curEquipable.Get(), nullptr);
  EXPECT_EQ(back->player->curEquipable.Get()->index, stick);
  for (const SvPlayer* to : {back, bob}) {
    bool told = false;
    // Two integers follow the id: the player's ID at 1 and the template index of the held item at
    // 5.
    for (const auto& b : Of(*to->connection, ClPacket::SetEquipable))
      told |= IntAt(b, 1) == back->player->ID && IntAt(b, 5) == stick;
    EXPECT_TRUE(told) << to->player->username;
  }
  const auto bound = Of(*back->connection, ClPacket::BindAttachment);
  ASSERT_EQ(bound.size(), 1u);
  EXPECT_EQ(IntAt(bound[0], 1), scope);
  EXPECT_EQ(bound[0].at(5), 0);
  // The copy holds nothing and is announced all the same: the id alone.
  const auto arrays = Of(*back->connection, ClPacket::AddEntityArray);
  ASSERT_EQ(arrays.size(), 1u);
  EXPECT_EQ(arrays[0].size(), 1u);
}

TEST_F(Property, OffencesJailTimeAndStatsOutliveALeave) {
  SvPlayer* ann = Spawn("ann");
  ann->restoreComplete = true;
  ann->player->AddCrime(3, nullptr);
  ann->player->AddCrime(5, nullptr);
  // Both offences age by these ten seconds, which is the TimeSinceLast expected in the record.
  Advance(10);
  // A sentence with 90 s left (the jail timer itself needs a prisoner's job).
  ann->jailExitTime = static_cast<float>(engine::Time::Get().time()) + 90;
  ann->player->stats[0] = 0.25f;
  ann->player->Destroy();  // leaving saves
  Advance(0.02);
  User stored;
  ASSERT_TRUE(manager->TryGetUserData("ann", stored));
  // The tolerance takes up the small clock steps between setting the sentence and saving it.
  EXPECT_NEAR(stored.Character.JailTime, 90, 0.5f);
  ASSERT_EQ(stored.Character.Crimes.size(), 2u);
  EXPECT_EQ(stored.Character.Crimes[1].Index, 5);
  EXPECT_NEAR(stored.Character.Crimes[0].TimeSinceLast, 10, 0.5f);

  SvPlayer* back = Spawn("ann");
  back->PlayerData = stored;
  back->PlayerData.Character.MapName = manager->settings.map;
  // Only the first stat remains in the record. The others have to come back as 1, checked by the
  // loop at the end.
  back->PlayerData.Character.Stats.resize(1);  // a record from before more stats
  manager->connections.emplace(*back->connection, ConnectionData(*back->connection));
  manager->StartRoutine(
      SvPlayer::ApplyPlayerData(*manager, engine::Handle<ShPlayer>(back->player)));
  Advance(0.02);
  Advance(0.02);
  ASSERT_EQ(back->player->offenses.size(), 2u);
  EXPECT_EQ(back->player->offenses[0].crime.index, 3);
  EXPECT_EQ(back->player->offenses[1].crime.index, 5);
  EXPECT_NEAR(back->jailExitTime - engine::Time::Get().time(), 90, 0.5f);
  EXPECT_FLOAT_EQ(back->player->stats[0], 0.25f);
  for (std::size_t i = 1; i < back->player->stats.size(); ++i)
    EXPECT_FLOAT_EQ(back->player->stats[i], 1.0f) << i;
}

TEST_F(Property, ACharacterFromAnotherMapIsPaidForItsApartmentsAndHealthBelowTheTopIsDamage) {
  SvPlayer* ann = Spawn("ann");
  ann->restoreComplete = true;
  ASSERT_TRUE(ann->Save());
  User stored;
  ASSERT_TRUE(manager->TryGetUserData("ann", stored));
  ann->player->Destroy();

  // A negative health means the player's top value, which has to be read from the spawned player.
  // With full health no damage event may appear.
  struct Case {
    const char* what;
    bool otherMap, apartment;
    float health;
    std::vector<std::string> said;
    bool damaged;  // by all of its health
  } cases[] = {
      // 2000 for the apartment, 40 for the chest and 5 x 4 for its soup;
      // the parked cart and what it holds add nothing.
      {"another map", true, true, 0, {"New map: Received $2060 from old apartments"}, true},
      {"another map, no apartment", true, false, -1, {}, false},  // -1: at the top
      {"this map", false, true, -1, {}, false},
  };
  for (const Case& c : cases) {
    SvPlayer* back = Spawn("ann");
    back->PlayerData = stored;
    Character& saved = back->PlayerData.Character;
    saved.MapName = c.otherMap ? "elsewhere" : manager->settings.map;
    saved.BankBalance = 10;
    saved.Health = c.health < 0 ? back->player->maxStat : c.health;
    saved.Apartments.clear();
    if (c.apartment) {
      ApartmentSave a;
      a.Index = 2;
      a.PurchasePrice = 2000;
      ApartmentEntity box;
      box.Index = chest;
      box.Inventory = {{soup, 5}};
      ApartmentEntity gone;  // a template the server no longer has
      // Its hundred soups would add 400 if an entry with an unknown template were still searched
      // for contents.
      gone.Index = 12345;
      gone.Inventory = {{soup, 100}};
      a.Entities = {box, gone};
      ApartmentTransport cart;
      cart.Index = Util::GetPrefabIndex("Cart");
      // Fifty soups would add 200, so a transport counted by mistake shows up in the sum.
      cart.Inventory = {{soup, 50}};
      a.Transports = {cart};
      saved.Apartments = {a};
    }
    manager->connections.emplace(*back->connection, ConnectionData(*back->connection));
    Clear();
    events.events.clear();
    manager->StartRoutine(
        SvPlayer::ApplyPlayerData(*manager, engine::Handle<ShPlayer>(back->player)));
    Advance(0.02);
    Advance(0.02);
    std::vector<std::string> refunds;
    // Other messages may be sent during the restore, so only the refund line is picked out.
    for (const std::string& line : Said(back))
      if (line.starts_with("New map")) refunds.push_back(line);
    EXPECT_EQ(refunds, c.said) << c.what;
    // The opening balance of 10 plus 2060. The figure is fixed, so a second refund case with other
    // contents would need its own.
    EXPECT_EQ(back->bankBalance, c.said.empty() ? 10 : 2070) << c.what;
    if (c.otherMap) EXPECT_TRUE(back->player->ownedApartments.empty()) << c.what;
    const auto damage = events.Of(GameSourceEvent::PlayerDamage);
    if (!c.damaged) {
      EXPECT_TRUE(damage.empty()) << c.what;
    } else {
      ASSERT_EQ(damage.size(), 1u) << c.what;
      ASSERT_GE(damage[0].args.size(), 3u);
      // The player comes back at the top and the stored loss is dealt as damage. With a stored
      // health of 0 that is the whole of maxStat, found in the event's third argument.
      EXPECT_EQ(std::stof(damage[0].args[2]), back->player->maxStat) << c.what;
    }
    // The player is removed before the next case spawns another under the same name.
    back->player->Destroy();
    Advance(0.02);
  }
}

TEST_F(Property, AClientThatNeverReportsItsWorldBuiltHoldsABoundedQueueAndIsLetGo) {
  SvPlayer* ann = Spawn("ann");
  // Spawn cleared this flag. Setting it again puts the player in the state of a client that has
  // not yet reported its world built.
  ann->holdPackets = true;
  engine::LogCapture log;
  manager->StartRoutine(
      SvPlayer::WatchHeldMessages(*manager, engine::Handle<ShPlayer>(ann->player)));
  for (std::size_t i = 0; i < kHeldMessageLimit + 50; ++i) ann->SendGameMessage("x");
  // Fifty more were sent than the queue may hold, so its length stops at the limit instead of
  // growing with the messages.
  EXPECT_EQ(ann->packetQueue.size(), kHeldMessageLimit);
  Advance(1.1);
  // The expected text spells out the limit, so it has to change together with kHeldMessageLimit.
  EXPECT_TRUE(log.Contains("[SVR] ann holds 16384 messages and never reported its world built"));
}

}  // namespace
}  // namespace qw
