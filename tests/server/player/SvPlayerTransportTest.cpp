// The server player's transport requests on a headless server scene with
// the shipped transport templates on a real physics world: buying, the
// owner's lock, the driver's siren, the timed repair and lockpick, and the
// parking refusals, with what reaches the players' clients.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/physics/BoxCollider.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "entities/transports/TransportClasses.h"
#include "foundation/DeltaInv.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/JobInfo.h"
#include "tests/support/EntityFakes.h"
#include "world/ApartmentPlace.h"
#include "world/Template.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

using engine::Vector3;

class CitizenJob : public Job {};

struct SvPlayerTransport : test::ServerWorldFixture {
  std::shared_ptr<JobInfo> citizen = std::make_shared<JobInfo>(
      JobType::Of<CitizenJob>(), "Citizen", "Citizen", CharacterType::Human, 0, GroupIndex::Citizen,
      0, ColorStruct{1, 1, 1}, 1.0f, 0, std::vector<Transports>{}, std::vector<Upgrades>{});
  TemplateLibrary lib;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    // The classes are registered before the templates are parsed and loaded, because a template
    // names its classes as text. The three items are added to the collections before shm takes
    // them from there.
    RegisterItemClasses();
    RegisterTransportClasses();
    ShManager::gameStarted = true;
    for (const char* t : {R"({"name": "Money", "sh": {"class": "ShItem"}})",
                          R"({"name": "Toolkit", "sh": {"class": "ShItem"}})",
                          R"({"name": "Lockpick", "sh": {"class": "ShItem"}})"})
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->money = sm->GetEntity("Money");
    shm->toolkit = sm->GetEntity("Toolkit");
    shm->lockpick = sm->GetEntity("Lockpick");
    lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" / "Transports");
    // The box is one metre thick and centred half a metre down, so its top lies at height 0, just
    // under the cars that spawn at 0.2.
    engine::GameObject* ground = scene.CreateObject("Ground", Exterior());
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  }
  void TearDown() override {
    // gameStarted is static and would otherwise stay true for the tests that follow this fixture.
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  // A shipped transport template, or the sedan made an emergency vehicle.
  std::shared_ptr<const Template> Find(const std::string& name) {
    for (const auto& e : lib.entries())
      if (e.value->name() == name) return e.value;
    // Callers hand the result straight to Spawn, which uses it at once, so the name has to exist
    // among the shipped templates.
    return nullptr;
  }
  template <class T = ShTransport>
  T* Spawn(const std::shared_ptr<const Template>& t, Vector3 at) {
    engine::GameObject* o = TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, Exterior(),
                                                         at, engine::Quaternion{});
    // The object is switched off while its index is set, its halves are linked and it is added;
    // Spawn then places it. The frame at the end lets what the spawn started settle before a test
    // looks.
    o->SetActive(false);
    auto* e = o->GetComponent<T>();
    e->index = Util::GetPrefabIndex(t->name());
    e->LinkHalves();
    Add(e);
    e->Spawn(at, engine::Quaternion{}, Exterior());
    Advance(0.02);
    return e;
  }
  ShEmergencyVehicle* Cruiser(Vector3 at) {
    std::ifstream in(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" / "Transports" /
                     "Sedan.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The quotes are part of each pattern, so a longer name that contains one is left alone. Only
    // the first match is replaced, and a pattern that is not found is skipped without notice. The
    // component asked for below could then be missing, so a change to the class names in
    // Sedan.json has to be carried over here.
    for (auto [from, to] : {std::pair{"\"Sedan\"", "\"Cruiser\""},
                            std::pair{"\"ShVehicle\"", "\"ShEmergencyVehicle\""},
                            std::pair{"\"SvVehicle\"", "\"SvEmergencyVehicle\""},
                            std::pair{"\"ClVehicle\"", "\"ClEmergencyVehicle\""}})
      if (auto i = text.find(from); i != std::string::npos) text.replace(i, std::strlen(from), to);
    return Spawn<ShEmergencyVehicle>(Template::ParseText(text, "test"), at);
  }
  SvPlayer* Human(const std::string& name, engine::PeerId peer, Vector3 at) {
    auto* p = Make<ShPlayer, SvPlayer>("Player", Exterior(), at);
    p->isHuman = true;
    p->username = name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    sv->connection = peer;
    Add(p);
    // From here a message reaches the host at once instead of waiting in the queue. The host's
    // record is not emptied, so tests clear core->host.sent before the step they measure.
    sv->holdPackets = false;
    sv->InitializeJob(citizen, 0);
    Advance(0.02);  // sector membership settles a frame later
    return sv;
  }
  static void Give(SvPlayer* s, const char* item, int count) {
    s->player->TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex(item), count, false);
  }
  static int Held(SvPlayer* s, const char* item) {
    return s->player->MyItemCount(Util::GetPrefabIndex(item));
  }
  std::vector<std::vector<std::uint8_t>> Sent(engine::PeerId peer, ClPacket id) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : core->host.To(peer))
      if (static_cast<ClPacket>(p.bytes.at(0)) == id) out.push_back(p.bytes);
    return out;
  }
  std::vector<std::string> Said(engine::PeerId peer) const {
    std::vector<std::string> out;
    for (const auto& b : Sent(peer, ClPacket::GameMessage)) {
      MyReader r{std::span<const std::uint8_t>(b)};
      r.ReadByte();
      out.push_back(r.ReadString());
    }
    return out;
  }
  // The states a TransportState message carried to that peer.
  std::vector<int> States(engine::PeerId peer, std::int32_t id) const {
    std::vector<int> out;
    for (const auto& b : Sent(peer, ClPacket::TransportState)) {
      MyReader r{std::span<const std::uint8_t>(b)};
      r.ReadByte();
      // The message holds the transport's ID and then one byte of state. Messages about other
      // transports are skipped and the order of sending is kept, so {0, 1} means unlocked and then
      // locked.
      if (r.ReadInt32() == id) out.push_back(r.ReadByte());
    }
    return out;
  }
};

TEST_F(SvPlayerTransport, BuyingNeedsASaleWithoutOwnerAndTheMoney) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 6});
  // The first two rows pin the price: 2000 buys the sedan and leaves 0, 1999 is refused with a
  // message. A car that is not for sale, or that has an owner, is refused without one even with
  // 5000 in hand.
  struct Case {
    EntityState state;
    SvPlayer* owner;
    int money;
    bool bought;
    std::vector<std::string> said;
  } cases[] = {
      {EntityState::ForSale, nullptr, 2000, true, {}},
      {EntityState::ForSale, nullptr, 1999, false, {"Not enough funds"}},
      {EntityState::Unlocked, nullptr, 5000, false, {}},
      {EntityState::ForSale, bob, 5000, false, {}},
  };
  for (const Case& c : cases) {
    // Puts back what an earlier row may have changed. State and owner are written straight into
    // the fields and not through the owner request, and the money is emptied by taking away
    // exactly what is held.
    car->state = c.state;
    car->owner = c.owner ? c.owner->player : nullptr;
    ada->player->ownedTransports.clear();
    ada->player->TransferItem(DeltaInv::RemoveFromMe, Util::GetPrefabIndex("Money"),
                              Held(ada, "Money"), false);
    Give(ada, "Money", c.money);
    core->host.sent.clear();
    ada->SvBuyTransport(car->ID);
    EXPECT_EQ(car->Owner() == ada->player, c.bought) << c.money;
    EXPECT_EQ(ada->player->ownedTransports.count(car), c.bought ? 1u : 0u) << c.money;
    EXPECT_EQ(Held(ada, "Money"), c.bought ? 0 : c.money) << c.money;
    EXPECT_EQ(Sent(1, ClPacket::TransportOwner).size(), c.bought ? 1u : 0u) << c.money;
    // Everyone near the car learns it is locked now.
    EXPECT_EQ(States(2, car->ID), c.bought ? std::vector<int>{1} : std::vector<int>{}) << c.money;
    EXPECT_EQ(Said(1), c.said) << c.money;
  }
  core->host.sent.clear();
  ada->SvBuyTransport(424242);
  EXPECT_TRUE(core->host.sent.empty());
}

TEST_F(SvPlayerTransport, OnlyTheOwnerLocksAndUnlocks) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 6});
  car->svTransport->SvSetTransportOwner(ada->player);
  core->host.sent.clear();
  bob->SvTransportState(car->ID, false);
  EXPECT_EQ(car->state, EntityState::Locked);
  EXPECT_TRUE(States(2, car->ID).empty());
  ada->SvTransportState(car->ID, false);
  ada->SvTransportState(car->ID, true);
  // The car was locked when it got its owner, so ending Locked alone would prove little. The two
  // states bob's client was told, 0 and then 1, show that both of ada's calls took effect.
  EXPECT_EQ(car->state, EntityState::Locked);
  EXPECT_EQ(States(2, car->ID), (std::vector<int>{0, 1}));
}

TEST_F(SvPlayerTransport, AnOwnerLeavingReleasesItsTransportsAndTheOthersAreTold) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  (void)bob;
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 6});
  // Read before the car gets an owner, because a new owner changes the state to Locked and the
  // release has to bring this one back.
  const EntityState initial = car->svTransport->initialState;
  car->svTransport->SvSetTransportOwner(ada->player);
  ASSERT_EQ(car->state, EntityState::Locked);
  core->host.sent.clear();
  ada->player->Destroy();
  EXPECT_EQ(car->state, initial);
  EXPECT_EQ(States(2, car->ID), std::vector<int>{static_cast<int>(initial)});
  EXPECT_TRUE(ada->player->ownedTransports.empty());
}

TEST_F(SvPlayerTransport, OnlyTheDriverSwitchesTheSirenAndOnlyWhenItChanges) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {1, 0, 0});
  auto* cruiser = Cruiser({0, 0.2f, 4});
  // Seat 0 drives and seat 1 is a passenger. The two calls that must change nothing come first, so
  // one check that bob's client heard no SetSiren covers both.
  ada->player->Mount(cruiser, 0);
  bob->player->Mount(cruiser, 1);
  core->host.sent.clear();
  bob->SvSetSiren(true);  // a passenger
  EXPECT_FALSE(cruiser->siren);
  ada->SvSetSiren(false);  // unchanged
  EXPECT_TRUE(Sent(2, ClPacket::SetSiren).empty());
  ada->SvSetSiren(true);
  EXPECT_TRUE(cruiser->siren);
  ASSERT_EQ(Sent(1, ClPacket::SetSiren).size(), 1u);  // the driver hears it too
  const auto told = Sent(2, ClPacket::SetSiren);
  ASSERT_EQ(told.size(), 1u);
  MyReader r{std::span<const std::uint8_t>(told[0])};
  r.ReadByte();
  EXPECT_EQ(r.ReadInt32(), cruiser->ID);
  EXPECT_TRUE(r.ReadBoolean());
  // A plain car has no siren.
  SvPlayer* cal = Human("cal", 3, {20, 0, 0});
  auto* car = Spawn(Find("Sedan"), {20, 0.2f, 4});
  cal->player->Mount(car, 0);
  core->host.sent.clear();
  cal->SvSetSiren(true);
  EXPECT_TRUE(core->host.sent.empty());
}

TEST_F(SvPlayerTransport, ARepairHealsThroughTheHealAndSpendsAToolkitOnlyWhenItHealed) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 4});
  Give(ada, "Toolkit", 2);
  // At full health the repair does nothing and both toolkits stay; from 10 it heals to maxStat and
  // takes one. RepairAction is called directly, so the waiting time of a repair is not part of
  // this test.
  car->health = car->maxStat;
  ada->RepairAction(car->ID);
  EXPECT_EQ(Held(ada, "Toolkit"), 2);
  car->health = 10;
  core->host.sent.clear();
  ada->RepairAction(car->ID);
  EXPECT_EQ(car->health, car->maxStat);
  EXPECT_EQ(Held(ada, "Toolkit"), 1);
  EXPECT_EQ(Sent(1, ClPacket::UpdateHealth).size(), 1u);
}

TEST_F(SvPlayerTransport, AFinishedLockpickUnlocksMountsAndCharges) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {2, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 4});
  car->svTransport->SvSetTransportOwner(bob->player);
  EXPECT_FALSE(ada->LockpickTest(car->ID));  // no lockpick
  Give(ada, "Lockpick", 1);
  // Bob's ownership locked the car, and having the lockpick is what turns LockpickTest from false
  // to true. The action is then called directly, without the time that a lockpick takes in play.
  ASSERT_TRUE(ada->LockpickTest(car->ID));
  core->host.sent.clear();
  events.events.clear();
  ada->LockpickAction(car->ID);
  EXPECT_EQ(car->state, EntityState::Unlocked);
  EXPECT_EQ(States(2, car->ID), std::vector<int>{0});
  EXPECT_EQ(Held(ada, "Lockpick"), 0);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerMount).size(), 1u);
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerCrime).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerCrime)[0].args.at(1),
            "b" + std::to_string(CrimeIndex::AutoTheft));
}

TEST_F(SvPlayerTransport, ParkingRefusals) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {2, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 4});
  bob->player->Mount(car, 0);
  // A missing transport and one driven by another player give the same text. The last two calls
  // differ: without a garage in reach parking inside says nothing, while parking outside from the
  // wrong place does.
  ada->SvParkInside(car);      // someone else drives it
  ada->SvParkInside(nullptr);  // the ID named no transport
  EXPECT_EQ(Said(1), (std::vector<std::string>{"Transport is occupied", "Transport is occupied"}));
  core->host.sent.clear();
  bob->SvParkInside(car);  // no garage within reach: silent
  EXPECT_TRUE(Said(2).empty());
  bob->SvParkOutside(car);  // not standing in a garage of its own
  EXPECT_EQ(Said(2), std::vector<std::string>{"Cannot park transport"});
}

TEST_F(SvPlayerTransport, AGarageTakesOnlyTheOwnersOrTheDriversTransport) {
  RegisterPropertyClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})", "test"));
  // A garage door in the street leads into an interior (place 2); ada owns a
  // copy of it. The door stands a metre up, so a car fits in front of it
  // clear of the ground.
  engine::GameObject* interior = scene.CreateObject("2", sm->root());
  sm->places.push_back(std::make_unique<Place>(interior));
  auto* inside = Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {0, -50, 2});
  auto* garage = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {10, 1, 0});
  garage->isGarage = true;
  garage->SetLinkedDoor(inside);
  inside->SetLinkedDoor(garage);
  for (ShEntity* e : {static_cast<ShEntity*>(inside), static_cast<ShEntity*>(garage)}) {
    e->gameObject()->SetActive(true);
    Add(e);
  }
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  SvPlayer* bob = Human("bob", 2, {3, 0, 0});
  ApartmentPlace* copy = garage->svApartment->SvSetApartmentOwner(ada->player);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->mainDoor(), nullptr);

  const std::vector<std::string> refused{"Cannot park transport"};
  // Ada asks in each row, and the car parks when she owns it or drives it. The door is at x 10 and
  // z 0 and the car at x 10, so away is the distance along z: 8 is in reach, while 31 is past the
  // limit of 30 and is passed over in silence.
  struct Case {
    const char* what;
    SvPlayer* owner;
    bool drives;
    float away;  // from the garage door
    bool parked;
    std::vector<std::string> said;
  } cases[] = {
      {"her own, unattended", ada, false, 8, true, {}},
      {"bob's, unattended", bob, false, 8, false, refused},
      {"no one's, unattended", nullptr, false, 8, false, refused},
      {"bob's, beyond 30 m", bob, false, 31, false, {}},
      {"bob's, which she drives", bob, true, 8, true, {}},
  };
  for (const Case& c : cases) {
    auto* car = Spawn(Find("Sedan"), {10, 0.2f, c.away});
    if (c.owner) car->svTransport->SvSetTransportOwner(c.owner->player);
    if (c.drives) ada->player->Mount(car, 0);
    // Taken after the mount and just before the request. No frame runs in between, so a refused
    // car must be at exactly the same position.
    const Vector3 at = car->MainT()->position();
    core->host.sent.clear();
    ada->SvParkInside(car);
    EXPECT_EQ(car->GetParent(), (c.parked ? copy->object() : Exterior()->gameObject())->transform())
        << c.what;
    if (!c.parked) {
      EXPECT_EQ(car->MainT()->position(), at) << c.what;
    }
    EXPECT_EQ(Said(1), c.said) << c.what;
    // Ada gets out before the car is destroyed, so that the next row starts with her on foot.
    if (c.drives) ada->player->Dismount();
    car->Destroy();  // frees the spot in front of the door
  }
  // From inside her copy she takes her car out in front of the garage door.
  auto* car = Spawn(Find("Sedan"), {10, 0.2f, 8});
  car->svTransport->SvSetTransportOwner(ada->player);
  ada->SvParkInside(car);
  ASSERT_EQ(car->GetParent(), copy->object()->transform());
  // Puts ada into the copy by changing her parent. SvParkOutside works from the garage the player
  // stands in, and without this step it would refuse as in ParkingRefusals.
  ada->player->SetParent(copy->object()->transform());
  core->host.sent.clear();
  ada->SvParkOutside(car);
  EXPECT_EQ(car->GetParent(), Exterior());
  EXPECT_LT((car->MainT()->position() - garage->MainT()->position()).SqrMagnitude(), 10 * 10);
  EXPECT_TRUE(Said(1).empty());
}

// A transport outside is abandoned only with neither a driver nor an owner.
TEST_F(SvPlayerTransport, ATransportWithAnOwnerOrADriverIsNotAbandoned) {
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  auto* car = Spawn(Find("Sedan"), {0, 0.2f, 8});
  EXPECT_TRUE(car->IsAbandoned());
  ada->player->Mount(car, 0);
  EXPECT_FALSE(car->IsAbandoned()) << "driven";
  // The dismount matters for the last check: with ada still at the wheel it would hold because of
  // the driver and say nothing about the owner.
  ada->player->Dismount();
  EXPECT_TRUE(car->IsAbandoned());
  car->svTransport->SvSetTransportOwner(ada->player);
  EXPECT_FALSE(car->IsAbandoned()) << "owned";
}

// Of two owned garages in reach the one with the lower ID takes the car,
// not the one first in memory.
TEST_F(SvPlayerTransport, OfTwoGaragesInReachTheOneWithTheLowerIDIsChosen) {
  RegisterPropertyClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})", "test"));
  engine::GameObject* interior = scene.CreateObject("2", sm->root());
  sm->places.push_back(std::make_unique<Place>(interior));
  SvPlayer* ada = Human("ada", 1, {0, 0, 0});
  std::vector<ShApartment*> garages;
  std::vector<ShDoor*> insides;
  // The garages stand at x 10 and 14 and the car later at x 12, about 8.3 metres from both, so
  // distance cannot decide between them.
  for (float x : {10.0f, 14.0f}) {
    insides.push_back(Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {x, -50, 2}));
    garages.push_back(Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {x, 1, 0}));
    garages.back()->isGarage = true;
    garages.back()->SetLinkedDoor(insides.back());
    insides.back()->SetLinkedDoor(garages.back());
  }
  // The one first in memory gets the higher ID.
  if (std::less<ShEntity*>()(garages[1], garages[0])) {
    // std::less gives pointers a full order even where the plain < does not. After the swap
    // garages[0] has the lower address, and the inner doors are swapped along so that index i
    // still names a linked pair.
    std::swap(garages[0], garages[1]);
    std::swap(insides[0], insides[1]);
  }
  // The first entity added after this takes 9000 from the list of free IDs. That is garages[0],
  // the lower address; the second garage gets a smaller number, which is checked below. Ada is
  // added before this line, so she does not use it up.
  core->freeIDs.push_back(9000);
  for (int i = 0; i < 2; ++i) {
    for (ShEntity* e : {static_cast<ShEntity*>(garages[i]), static_cast<ShEntity*>(insides[i])}) {
      e->gameObject()->SetActive(true);
      Add(e);
    }
    ASSERT_NE(garages[i]->svApartment->SvSetApartmentOwner(ada->player), nullptr);
  }
  ASSERT_GT(garages[0]->ID, garages[1]->ID);
  auto* car = Spawn(Find("Sedan"), {12, 0.2f, 8});
  ShEntity* chosen = nullptr;
  ApartmentPlace* place = nullptr;
  // On success the call fills in both the garage and the place behind it, and the place has to be
  // ada's own copy for that garage.
  ASSERT_TRUE(car->GetSuitableGarage(*ada->player, chosen, place));
  EXPECT_EQ(chosen, garages[1]);
  EXPECT_EQ(place, ada->player->ownedApartments.at(garages[1]));
}

}  // namespace
}  // namespace qw
