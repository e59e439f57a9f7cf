// The zones on a headless server scene with a real physics world and game
// time on a simulated clock: a prisoner leaving the jail, trespassing,
// throwing-target payouts, the once-a-second boost and the transport
// zones' shared timer, and on a client the highlighted HUD text.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Zones.h"
#include "entities/thrown/Thrown.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "entities/transports/TransportClasses.h"
#include "foundation/ConstantSets.h"
#include "foundation/Enums.h"
#include "tests/support/EntityFakes.h"
#include "world/ClientCoreService.h"

namespace qw {
namespace {

using engine::Vector3;

constexpr int kPrisoner = static_cast<int>(GroupIndex::Prisoner);
constexpr int kLaw = static_cast<int>(GroupIndex::LawEnforcement);
constexpr int kCitizen = static_cast<int>(GroupIndex::Citizen);

// Server world for the zone tests. Some tests move bodies and let physics report them, others call
// a zone's handler directly with a collider to control exactly when it runs.
struct Zones : test::ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterMapObjectClasses();
    RegisterItemClasses();
    RegisterTransportClasses();
    // Zones ignore colliders until this is set. It is shared by the whole process, so TearDown
    // clears it again.
    ShManager::gameStarted = true;
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  // A zone of class Z with a trigger box of a size at a point.
  template <class Z>
  Z* Zone(Vector3 at, Vector3 size = {8, 4, 8}) {
    // Built inactive, so the zone wakes with its trigger box already sized and placed.
    engine::GameObject* o = scene.CreateObject("Zone", Exterior());
    o->SetActive(false);
    o->transform()->SetPosition(at);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    Z* zone = o->AddComponent<Z>();
    o->SetActive(true);
    return zone;
  }
  // A human on a kinematic body whose colliders have settled.
  ShPlayer* Walker(const std::string& name, engine::PeerId peer, int group, Vector3 at = {}) {
    ShPlayer* p = Human(name, peer, at);
    p->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
    p->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    Sv(p)->jobGroup = group;
    // Zones skip a player whose colliders are still settling, so a few steps pass before the
    // walker is used.
    for (int i = 0; i < 3; ++i) Advance(0.04);
    return p;
  }
  static test::FakeServerPlayer* Sv(ShPlayer* p) {
    return static_cast<test::FakeServerPlayer*>(p->svEntity);
  }
  static engine::Collider* ColliderOf(engine::Component* c) {
    return c->gameObject()->GetComponent<engine::Collider>();
  }
  // Jumps the body to the spot, then runs three steps so that physics can notice the overlap it
  // gained or lost.
  void MoveTo(ShEntity* body, Vector3 at) {
    body->transform()->SetPosition(at);
    for (int i = 0; i < 3; ++i) Advance(0.04);
  }
  std::size_t Sent(engine::PeerId peer, ClPacket id) const {
    std::size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& p : core->host.To(peer)) n += static_cast<ClPacket>(p.bytes[0]) == id;
    return n;
  }
};

TEST_F(Zones, APrisonerWalkingOutOfTheJailBreaksOut) {
  Zone<Jail>({0, 0, 0});
  ShPlayer* prisoner = Walker("pat", 4, kPrisoner);
  ShPlayer* citizen = Walker("cid", 5, kCitizen, {1, 0, 0});
  // The default box is 8 m wide and reaches 4 m to each side, so both walkers start inside and x =
  // 30 is well out.
  MoveTo(prisoner, {30, 0, 0});
  MoveTo(citizen, {30, 0, 5});
  EXPECT_EQ(Sv(prisoner)->crimes, std::vector<uint8_t>{CrimeIndex::PrisonBreak});
  EXPECT_EQ(Sv(prisoner)->jobResets, 1);
  EXPECT_EQ(Sent(4, ClPacket::DestroyTimer), 1u);
  EXPECT_TRUE(Sv(citizen)->crimes.empty());
  EXPECT_EQ(Sv(citizen)->jobResets, 0);
  EXPECT_EQ(Sent(5, ClPacket::DestroyTimer), 0u);
}

TEST_F(Zones, OnlyALivingSettledHumanPrisonerLeavingCounts) {
  auto* jail = Zone<Jail>({0, 0, 0});
  struct Case {
    const char* what;
    // Changes one thing about an otherwise chargeable prisoner; an empty function leaves the
    // prisoner as is.
    std::function<void(ShPlayer*)> set;
    bool charged;
  } cases[] = {
      {"a prisoner", nullptr, true},
      {"a computer-controlled prisoner", [](ShPlayer* p) { p->isHuman = false; }, false},
      {"a dead prisoner", [](ShPlayer* p) { p->health = 0; }, false},
      {"a prisoner whose colliders settle", [](ShPlayer* p) { p->layerChanged = 2; }, false},
      {"a law officer", [](ShPlayer* p) { Sv(p)->jobGroup = kLaw; }, false},
  };
  engine::PeerId peer = 10;
  for (const Case& c : cases) {
    // At x = 50 the walker never touches the box, so the direct call below is the only exit. A new
    // peer for each case keeps its packet count starting from zero.
    ShPlayer* p = Walker(c.what, ++peer, kPrisoner, {50, 0, 0});
    if (c.set) c.set(p);
    jail->OnZoneExited(ColliderOf(p));
    EXPECT_EQ(Sv(p)->crimes.size(), c.charged ? 1u : 0u) << c.what;
    EXPECT_EQ(Sent(peer, ClPacket::DestroyTimer), c.charged ? 1u : 0u) << c.what;
  }
  // Before the game starts every collider is ignored.
  ShPlayer* early = Walker("early", ++peer, kPrisoner, {50, 0, 0});
  // Switched off only after the walker is ready, so this case differs from the first charged one
  // in the flag alone.
  ShManager::gameStarted = false;
  jail->OnZoneExited(ColliderOf(early));
  EXPECT_TRUE(Sv(early)->crimes.empty());
}

TEST_F(Zones, APrisonerDrivingOutIsChargedAsTheCarsController) {
  Zone<Jail>({0, 0, 0});
  // The driver's own body stays outside at x = 60. Only the car starts in the jail, so the charge
  // must come through its controller.
  ShPlayer* driver = Walker("dan", 4, kPrisoner, {60, 0, 0});
  auto* car = Make<ShMovable, SvMovable>("Car", Exterior(), {0, 0, 0});
  car->gameObject()->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
  car->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  car->gameObject()->SetActive(true);
  Add(car);
  car->controller = driver;
  for (int i = 0; i < 3; ++i) Advance(0.04);
  MoveTo(car, {30, 0, 0});
  EXPECT_EQ(Sv(driver)->crimes, std::vector<uint8_t>{CrimeIndex::PrisonBreak});
}

TEST_F(Zones, EveryoneButTheLawTrespassesOnEveryEntry) {
  Zone<RestrictedArea>({0, 0, 0});
  ShPlayer* officer = Walker("law", 4, kLaw, {30, 0, 0});
  ShPlayer* citizen = Walker("cid", 5, kCitizen, {30, 0, 5});
  // Each round is one entry and one exit. Two rounds giving two crimes shows that an entry is
  // charged again each time and that leaving costs nothing.
  for (int round = 0; round < 2; ++round) {
    MoveTo(officer, {-3, 0, 0});
    MoveTo(citizen, {1, 0, 0});
    MoveTo(officer, {30, 0, 0});
    MoveTo(citizen, {30, 0, 5});
  }
  EXPECT_TRUE(Sv(officer)->crimes.empty());
  EXPECT_EQ(Sv(citizen)->crimes,
            (std::vector<uint8_t>{CrimeIndex::Trespassing, CrimeIndex::Trespassing}));
}

TEST_F(Zones, ATargetPaysItsThrowerByDistanceAndTakesTheThrownObject) {
  // The payout rule itself, to its limits.
  struct Pay {
    // The rows fit half the squared distance, rounded up and held between 10 and 1000: 2 m gives 2
    // and is raised to 10, 6 m gives 36 / 2 = 18, 44.7 m gives about 999.05 and so 1000. Squaring
    // 1e20 overflows a float to infinity, which must still come out as 1000.
    float distance;
    int paid;
  } pays[] = {{0, 10}, {2, 10}, {6, 18}, {20, 200}, {44.7f, 1000}, {50, 1000}, {1e20f, 1000}};
  for (const Pay& p : pays)
    EXPECT_EQ(ThrowableTarget::Payout(p.distance * p.distance), p.paid) << p.distance;

  auto* target = Zone<ThrowableTarget>({0, 0, 0}, {1, 1, 1});
  sm->AddToCollections(Template::ParseText(R"({"name": "Money", "sh": {"class": "ShItem"}})", "t"));
  // The target pays in this item, so it must be known before the first hit.
  shm->money = sm->GetEntity("Money");
  const int32_t money = Util::GetPrefabIndex("Money");
  struct Case {
    float throwerDistance;  // < 0: no thrower
    int paid;
  } cases[] = {{2, 10}, {6, 18}, {50, 1000}, {-1, 0}};
  engine::PeerId peer = 20;
  for (const Case& c : cases) {
    // The target stands at the origin, so the x coordinate is the distance the payout is worked
    // out from.
    ShPlayer* thrower =
        c.throwerDistance < 0 ? nullptr : Human("thrower", ++peer, {c.throwerDistance, 0, 0});
    auto* ball = Make<ShThrown, SvThrown>("Ball", Exterior(), {0, 0, 0});
    ball->gameObject()->AddComponent<engine::BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    Add(ball);
    ball->svEntity->thrower = thrower;
    target->OnZoneEntered(ColliderOf(ball));
    // The ball is removed even when nobody threw it and nothing is paid.
    EXPECT_EQ(EntityCollections::FindByID(ball->ID), nullptr) << c.throwerDistance;
    if (thrower) {
      EXPECT_EQ(thrower->MyItemCount(money), c.paid) << c.throwerDistance;
    }
  }
}

// A wheeled transport standing on a kinematic body at a point.
ShWheeled* Vehicle(Zones& f, Vector3 at) {
  auto* v = f.Make<ShVehicle, SvVehicle>("Car", f.Exterior(), at);
  v->gameObject()->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
  auto* body = v->gameObject()->AddComponent<engine::Rigidbody>();
  // The body stays movable because the boost has to change its velocity; without gravity it does
  // not sink while time passes.
  body->SetUseGravity(false);
  f.Add(v);
  v->positionRB = body;
  return v;
}

TEST_F(Zones, AVehicleIsBoostedForwardAtMostOnceASecond) {
  auto* first = Zone<SpeedBoostZone>({0, 0, 0});
  // The car stands about 40 m from both strips, so they act only through the direct calls below.
  auto* second = Zone<SpeedBoostZone>({0, 0, 10});
  first->boost = second->boost = 5;
  ShWheeled* car = Vehicle(*this, {40, 0, 0});
  car->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
  Advance(0.5);
  // The one-second wait belongs to the car, not to the strip. The first strip gives 5; 0.5 s later
  // the second is refused; 1.1 s after the first boost it adds 5 more, so the refusal did not
  // restart the wait; then the first strip is refused in turn.
  struct Step {
    const char* what;
    SpeedBoostZone* strip;
    double wait;  // s before entering
    float speed;  // along +x afterwards
  } steps[] = {
      {"first strip", first, 0, 5},
      {"second strip within the second", second, 0.5, 5},
      {"second strip after it", second, 0.6, 10},
      {"first strip again at once", first, 0, 10},
  };
  for (const Step& s : steps) {
    if (s.wait > 0) Advance(s.wait);
    s.strip->OnZoneEntered(ColliderOf(car));
    EXPECT_NEAR(car->positionRB->velocity().x, s.speed, 1e-3f) << s.what;
    EXPECT_NEAR(car->positionRB->velocity().z, 0, 1e-3f) << s.what;
  }
  // Only wheeled transports are boosted.
  ShPlayer* walker = Walker("wal", 4, kCitizen, {50, 0, 0});
  // Enough time that a waiting period cannot be the reason why nothing happens.
  Advance(2);
  auto* body = walker->GetComponent<engine::Rigidbody>();
  const Vector3 before = body->velocity();
  first->OnZoneEntered(ColliderOf(walker));
  EXPECT_EQ(body->velocity(), before);
}

TEST_F(Zones, ATransportZoneServesOneStayEveryTwoSeconds) {
  auto* rearm = Zone<RearmZone>({0, 0, 0});
  auto* repair = Zone<RepairZone>({0, 0, 20});
  auto armed = [&](Vector3 at) {
    ShWheeled* v = Vehicle(*this, at);
    // One thrown slot and an empty clip of 10 leave room for each rearming, which adds one round.
    v->thrownEntities.resize(1);
    v->clipSize = 10;
    v->currentClip = 0;
    return v;
  };
  // Both stand outside the volumes, so only these calls reach the zones.
  ShWheeled* a = armed({30, 0, 0});
  ShWheeled* b = armed({-30, 0, 0});
  Advance(2.1);
  // A stay from each every half second; the zone's one timer lets through
  // only the first after it has passed: at 2.1, 4.6 and 7.1 s.
  for (int k = 0; k < 12; ++k) {
    // At every pass a comes first and restarts the timer when it is served, so b always finds it
    // running and ends with nothing. The three served stays give a its 3 rounds.
    rearm->OnZoneStay(ColliderOf(a));
    rearm->OnZoneStay(ColliderOf(b));
    Advance(0.5);
  }
  EXPECT_EQ(a->currentClip, 3);
  EXPECT_EQ(b->currentClip, 0);

  ShWheeled* damaged = Vehicle(*this, {60, 0, 60});
  damaged->maxStat = 200;
  damaged->health = 150;
  // Just over the two seconds between services, so the next stay is let through.
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(damaged));
  EXPECT_FLOAT_EQ(damaged->health, 170);
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(damaged));
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(damaged));
  // Each served stay adds 20: 150, 170, 190, then 210 cut to the maximum of 200.
  EXPECT_FLOAT_EQ(damaged->health, 200);  // capped
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(damaged));
  EXPECT_FLOAT_EQ(damaged->health, 200);
}

TEST_F(Zones, ZonesReachTheirCollidersThroughThePhysicsWorld) {
  // Here the vehicle stands inside the box and the stays come from the physics steps, with no
  // direct call.
  Zone<RearmZone>({0, 0, 0});
  ShWheeled* v = Vehicle(*this, {0, 0, 0});
  v->thrownEntities.resize(1);
  v->clipSize = 10;
  v->currentClip = 0;
  for (int i = 0; i < 60; ++i) Advance(0.1);  // 6 s inside
  EXPECT_EQ(v->currentClip, 3);
}

// The client's HUD lines as plain colours.
class Hud final : public ClientCoreService, public ZoneClientService {
 public:
  struct Line final : HudText {
    engine::Color color{1, 1, 1, 1};
    engine::Color Color() const override { return color; }
    void SetColor(engine::Color c) override { color = c; }
  };
  Line ammo, health;
  void DestroyCurrentMenu(const std::string&) override {}
  void ConnectToServer(const std::string&, uint16_t) override {}
  HudText* MountAmmoText() override { return &ammo; }
  HudText* MountHealthText() override { return &health; }
};

TEST_F(Zones, OnTheDriversClientTheZonesTextStaysGreenUntilTwoSecondsAfterTheLastStay) {
  // The fixture starts as a server; the test turns it into a client and puts both flags back at
  // the end.
  ShManager::isServer = false;
  ShManager::isClient = true;
  auto* hud = scene.CreateObject("Hud")->AddComponent<Hud>();
  shm->clManager = hud;
  auto* repair = Zone<RepairZone>({0, 0, 0});
  ShWheeled* car = Vehicle(*this, {30, 0, 0});
  car->maxStat = car->health = 100;  // at full health: not healed, still shown
  auto* driver = Make<ShPlayer, SvEntity>("Player", Exterior(), {});
  auto* mine = driver->gameObject()->AddComponent<ClEntity>();
  // Marks this player as the one at the screen. The car below is driven by that player, which is
  // why its stay colours the text.
  mine->isMain = true;
  driver->clEntity = mine;
  car->controller = driver;
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(car));
  // A step of no length gives the colour a frame to change without using up any of its two
  // seconds.
  Advance(0);
  EXPECT_EQ(hud->health.color, TransportZone::kHighlight);
  // A repair zone lights the health line only.
  EXPECT_EQ(hud->ammo.color, (engine::Color{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(car->health, 100);
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(car));  // pushes the end 2 s further
  // Now 1.5 s after the second stay but 3.6 s after the first, so only the second can keep the
  // text green. The 0.7 s below make it 2.2 s and pass the end.
  Advance(1.5);
  EXPECT_EQ(hud->health.color, TransportZone::kHighlight);
  Advance(0.7);
  Advance(0);
  EXPECT_EQ(hud->health.color, (engine::Color{1, 1, 1, 1}));
  EXPECT_FALSE(repair->highlighted);
  // Someone else's car lights nothing.
  car->controller = nullptr;
  // Lets the zone's timer run out, so that the missing highlight is due to the missing driver.
  Advance(2.1);
  repair->OnZoneStay(ColliderOf(car));
  Advance(0);
  EXPECT_EQ(hud->health.color, (engine::Color{1, 1, 1, 1}));
  // Unhooks the HUD before the flags go back to the server values the fixture began with.
  shm->clManager = {};
  ShManager::isClient = false;
  ShManager::isServer = true;
}

}  // namespace
}  // namespace qw
