// The security sensor on a headless server scene with a real server
// manager, real server players on kinematic bodies, a real physics world
// and a recording transport: security furniture placed in an owner's
// apartment copy tells the owner of everyone else walking into its
// volume, every time, and charges a trespasser; the owner sets nothing off;
// furniture outside an apartment has no sensor.
#include <gtest/gtest.h>

#include "engine/core/Scenes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShFurniture.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "server/SvManager.h"
#include "server/gameplay/SecuritySensor.h"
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

using engine::Vector3;

// Hands the server a transport that stores what is sent instead of delivering it, so a test can
// read each player's packets back from host.
struct RecordingWorld : StandInWorld {
  test::RecordingNetHost host;
  engine::NetHost* Host() override { return &host; }
};

struct Sensor : test::ServerWorldFixture {
  test::TempDir dir{"qwsensor"};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  // Not owned here: the scene object made in SetUp holds it. It keeps the addresses of world,
  // parts and process, so TearDown destroys it while those members are still alive.
  SvManager* manager = nullptr;
  // Counts up with each Spawn. Said picks packets by peer, so two players sharing a number would
  // read each other's messages.
  engine::PeerId nextPeer = 60;
  ShApartment* apartment = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    engine::Scenes::SetActive(&scene);
    RegisterItemClasses();
    RegisterPropertyClasses();
    RegisterSecuritySensor();
    ShManager::gameStarted = true;
    // The Camera's triggerObject property names its child Range, a trigger box 4 wide, 2 high and
    // 4 deep. That child is the object on which the tests look for the sensor.
    for (const char* t : {
             R"({"name": "Money", "sh": {"class": "ShItem"}})",
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "InteriorDoor", "sh": {"class": "ShDoor"}, "sv": {"class": "SvDoor"}})",
             R"({"name": "Camera", "sh": {"class": "ShSecurity", "properties": {"triggerObject":
                 "Range", "needItem": false}}, "sv": {"class": "SvSecurity"}, "children": [
                 {"name": "Range", "colliders": [{"shape": "box", "size": [4, 2, 4],
                 "trigger": true}]}]})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // Both lookups go by names added in the loop above, so the templates have to be registered
    // first.
    shm->money = sm->GetEntity("Money");
    shm->hands = sm->GetEntity("Hands");
    manager = scene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    manager->api = std::make_unique<QWAPI>();
    manager->api->Jobs.emplace_back(new JobInfo(nullptr, "Citizen", "", CharacterType::All, 0,
                                                GroupIndex::Citizen, 0, {}, 1, 0, {}, {}));
    GameEvents::SetSink(&events);
    // The database file lives in the fixture's temporary directory, so accounts from one test do
    // not reach the next.
    manager->database = std::make_unique<Driver>(manager, (dir.path / "users.db").string(), "");
    ASSERT_TRUE(manager->database->Ready());

    engine::GameObject* interior = scene.CreateObject("2", sm->root());
    sm->places.push_back(std::make_unique<Place>(interior));
    auto* inside = Make<ShDoor, SvDoor>("InteriorDoor", interior->transform(), {0, -50, 2});
    apartment = Make<ShApartment, SvApartment>("ApartmentDoor", Exterior(), {5, 0, 5});
    // The doors are linked in both directions before either one is initialized.
    apartment->SetLinkedDoor(inside);
    inside->SetLinkedDoor(apartment);
    for (ShEntity* e : {static_cast<ShEntity*>(inside), static_cast<ShEntity*>(apartment)}) {
      e->gameObject()->SetActive(true);
      // IDs come from the manager's free list, which is why the manager is built before any
      // entity.
      e->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
      e->Initialize();
    }
  }
  void TearDown() override {
    // The database goes first because the manager owns it, and the manager goes before the scene
    // is deactivated and the base fixture is taken down.
    manager->database->Dispose();
    scene.DestroyImmediate(manager->gameObject());
    engine::Scenes::SetActive(nullptr);
    ServerWorldFixture::TearDown();
  }

  // A human in the place at a point, on a kinematic body.
  SvPlayer* Spawn(const std::string& name, engine::Transform* place, Vector3 at) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", place, at);
    p->characterType = CharacterType::Human;
    p->isHuman = true;
    p->username = name;
    // Collider, body, name and connection are all in place before the object is activated and
    // initialized. The box reaches 0.5 to each side of the player's position.
    p->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    // A kinematic body is not moved by gravity or contacts, so a player stays exactly where WalkTo
    // puts it.
    p->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    sv->connection = nextPeer++;
    p->gameObject()->SetActive(true);
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    sv->holdPackets = false;
    Settle();
    return sv;
  }
  // Security furniture in the place, at a point relative to the place.
  ShSecurity* Camera(Place* place, Vector3 local) {
    // AddNewEntity is given a world position here, so the place's own position is added to the
    // local point.
    const Vector3 at = place->object()->transform()->position() + local;
    auto* camera = manager->AddNewEntity<ShSecurity>(
        sm->GetEntity("Camera"), place, at, engine::Quaternion::Identity(), false, nullptr, false);
    Settle();
    return camera;
  }
  // Runs 0.12 s of server time in three steps, giving the physics world time to notice an overlap
  // that began or ended.
  void Settle() {
    for (int i = 0; i < 3; ++i) Advance(0.04);
  }
  // The player jumps to the point without crossing the space between. The settling afterwards
  // matters: two moves in a row without it could hide an entry from the physics world.
  void WalkTo(SvPlayer* sv, Vector3 at) {
    sv->player->MainT()->SetPosition(at);
    Settle();
  }
  // Texts of the game messages sent to this player, in sending order. The player must have a
  // connection, since it is dereferenced unchecked.
  std::vector<std::string> Said(const SvPlayer* sv) const {
    std::vector<std::string> out;
    for (const auto& p : world.host.To(*sv->connection)) {
      if (static_cast<ClPacket>(p.bytes[0]) != ClPacket::GameMessage) continue;
      MyReader r{std::span<const std::uint8_t>(p.bytes)};
      // Skips the packet id, which was already checked above, so that the string is read from the
      // second byte.
      r.ReadByte();
      out.push_back(r.ReadString());
    }
    return out;
  }
  std::vector<test::EventCapture::Event> Crimes() const {
    return events.Of(GameSourceEvent::PlayerCrime);
  }
};

TEST_F(Sensor, EveryoneButTheOwnerIsReportedOnEveryEntryAndATrespasserIsCharged) {
  SvPlayer* ann = Spawn("ann", Exterior(), {40, 0, 40});
  ApartmentPlace* copy = apartment->svApartment->SvSetApartmentOwner(ann->player);
  ASSERT_NE(copy, nullptr);
  engine::Transform* home = copy->object()->transform();
  ann->player->SetParent(home);
  ShSecurity* camera = Camera(copy, {0, 0, 0});
  ASSERT_NE(camera, nullptr);
  const Vector3 middle = camera->MainT()->position();
  // The volume reaches 2 from its middle and a body 0.5 from its own, so they part beyond 2.5
  // along x; 20 is well clear.
  const Vector3 away = middle + Vector3{20, 0, 0};
  SvPlayer* bob = Spawn("bob", home, away);
  SvPlayer* cal = Spawn("cal", home, away + Vector3{0, 0, 5});
  cal->trespassing = true;
  // Drops whatever joining and placing the camera produced, so the exact comparisons below see
  // only the walks.
  world.host.sent.clear();
  events.events.clear();

  // Six entries in all. The second round shows that a visitor is reported again after leaving, not
  // just the first time.
  for (int round = 0; round < 2; ++round)
    for (SvPlayer* sv : {ann, bob, cal}) {
      WalkTo(sv, middle);
      WalkTo(sv, away);
    }
  // Two visitors in two rounds give four messages, in walking order. Ann's own two entries add
  // none.
  EXPECT_EQ(Said(ann),
            (std::vector<std::string>{
                "Camera detected bob in apartment", "Camera detected cal in apartment",
                "Camera detected bob in apartment", "Camera detected cal in apartment"}));
  EXPECT_TRUE(Said(bob).empty());
  EXPECT_TRUE(Said(cal).empty());
  // The trespasser's ID comes first and the owner's last. It is expected twice, once for each of
  // cal's entries; bob, who is not trespassing, adds no charge.
  const test::EventCapture::Event charged{
      516, {"#" + std::to_string(cal->player->ID), "b15", "#" + std::to_string(ann->player->ID)}};
  EXPECT_EQ(Crimes(), (std::vector{charged, charged}));
}

TEST_F(Sensor, NothingIsReportedWithoutAnOwnerBeforeTheGameOrForWhatIsNoPlayer) {
  SvPlayer* ann = Spawn("ann", Exterior(), {40, 0, 40});
  ApartmentPlace* copy = apartment->svApartment->SvSetApartmentOwner(ann->player);
  ASSERT_NE(copy, nullptr);
  ShSecurity* camera = Camera(copy, {0, 0, 0});
  SvPlayer* cal = Spawn("cal", copy->object()->transform(), {20, 0, 0});
  cal->trespassing = true;
  // The sensor sits on the trigger child, not on the camera's own object. Calling it directly lets
  // each case below take away a single condition without any walking.
  auto* sensor = camera->TriggerObject()->gameObject()->GetComponent<SecuritySensor>();
  ASSERT_NE(sensor, nullptr);
  engine::Collider* body = cal->player->gameObject()->GetComponent<engine::Collider>();
  engine::GameObject* box = scene.CreateObject("Box", copy->object()->transform());
  auto* boxCollider = box->AddComponent<engine::BoxCollider>();
  world.host.sent.clear();
  events.events.clear();

  // Here set breaks one condition, reset restores it, and what names the case in a failure
  // message.
  struct Case {
    const char* what;
    std::function<void()> set, reset;
    engine::Collider* collider;
  } cases[] = {
      {"before the game", [] { ShManager::gameStarted = false; },
       [] { ShManager::gameStarted = true; }, body},
      {"no owner", [&] { copy->svOwner = {}; }, [&] { copy->svOwner = ann->player; }, body},
      {"no player", [] {}, [] {}, boxCollider},
      {"no collider", [] {}, [] {}, nullptr},
      {"no furniture", [&] { sensor->entity = {}; }, [&] { sensor->entity = camera; }, body},
  };
  for (const Case& c : cases) {
    c.set();
    sensor->OnZoneEntered(c.collider);
    // Restored before the checks, so the next case starts whole. This matters most for
    // gameStarted, which is static and would outlast this test.
    c.reset();
    // The logs are not cleared between cases, so one stray report also fails the cases after it.
    EXPECT_TRUE(Said(ann).empty()) << c.what;
    EXPECT_TRUE(Crimes().empty()) << c.what;
  }
  // The same call with everything in place reports.
  sensor->OnZoneEntered(body);
  EXPECT_EQ(Said(ann), std::vector<std::string>{"Camera detected cal in apartment"});
  EXPECT_EQ(Crimes().size(), 1u);
}

TEST_F(Sensor, SecurityFurnitureOutsideAnApartmentHasNoSensor) {
  ShSecurity* street = Camera(sm->places[0].get(), {10, 0, 10});
  ASSERT_NE(street, nullptr);
  // The same template is used in both places, so the missing trigger object here is due to the
  // place and not to the furniture.
  EXPECT_EQ(street->TriggerObject(), nullptr);
  SvPlayer* ann = Spawn("ann", Exterior(), {40, 0, 40});
  ApartmentPlace* copy = apartment->svApartment->SvSetApartmentOwner(ann->player);
  ShSecurity* home = Camera(copy, {0, 0, 0});
  ASSERT_NE(home->TriggerObject(), nullptr);
  EXPECT_NE(home->TriggerObject()->gameObject()->GetComponent<SecuritySensor>(), nullptr);
}

}  // namespace
}  // namespace qw
