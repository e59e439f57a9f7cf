/*
 * Puts physical, movable and destroyable entities into a small simulated world and checks pose
 * reports, physics steps, damage and death on the server half, then reports and health on the
 * client half. The Bodies fixture supplies the server world and a ground; Body makes an entity
 * with its collider and rigidbody and registers it, and tests then call the server half directly
 * or let Advance run time. Outcomes are read from the entity, from the packets in core->host.sent
 * and from the events list, which tests clear just before the step they measure. RemoteBodies
 * builds the same world, then switches the side flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/io/Json.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/SvPhysical.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Spells out an expected packet field by field after its ClPacket type. Tests compare the finished
// bytes with those sent, so a changed field order fails them just as a changed value does.
struct Expect : test::ByteBuilder<Expect> {
  using ByteBuilder::ByteBuilder;
};

struct Hurt {
  DamageIndex kind;
  float amount;
  ShPlayer* attacker;
};

// A computer-controlled player's server half that records its damage.
class DriverSv : public SvEntity {
 public:
  std::vector<Hurt> hurts;
  // The base method is not called, so the hit stops here: the driver's health is untouched and
  // hurts is the one trace of it.
  void Damage(DamageIndex kind, float amount, ShPlayer* attacker, engine::Collider*, Vector3,
              Vector3) override {
    hurts.push_back({kind, amount, attacker});
  }
};

// A movable's server half that records the damage it asks for.
class RecordingMovableSv : public SvMovable {
 public:
  std::vector<Hurt> asked;
  void Damage(DamageIndex kind, float amount, ShPlayer* attacker, engine::Collider* collider,
              Vector3 source, Vector3 hitPoint) override {
    asked.push_back({kind, amount, attacker});
    // Passing the call on keeps the ordinary effects, which lets a test match the MovableDamage
    // events against the recorded requests.
    SvMovable::Damage(kind, amount, attacker, collider, source, hitPoint);
  }
};

class Bodies : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    ServerWorldFixture::SetUp();
    // Contacts are ignored while this flag is false, so the collision tests depend on it. It is
    // static and outlives the fixture, hence the reset in TearDown.
    ShManager::gameStarted = true;
    engine::GameObject* ground = scene.CreateObject("Ground");
    // The box is 1 m high and centred at -0.5, which puts its top face at y = 0. A cube with 1 m
    // sides therefore rests with its centre at y = 0.5.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
  }
  // Runs a frame of no time: new components start, so the next fixed
  // steps reach them.
  void Settle() { Advance(0); }
  void TearDown() override {
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  // Makes an entity of shared class T with server half H. Collider and rigidbody are attached
  // before Add, so they are present when the entity is registered. Passing false for gravity keeps
  // a body in the air where a test put it, so that positions can be compared exactly.
  template <class T = ShMovable, class H = SvMovable>
  T* Body(Vector3 at, float mass = 1, bool gravity = true) {
    T* b = Make<T, H>("Crate", Exterior(), at);
    b->gameObject()->template AddComponent<engine::BoxCollider>();
    auto* rb = b->gameObject()->template AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(gravity);
    Add(b);
    return b;
  }
  SvMovable* Sv(ShMovable* m) { return m->svMovable; }
  static constexpr engine::PeerId kPeer = 7;
};

// ---- pose reports ------------------------------------------------------------

struct PoseCase {
  const char* name;
  float distance;  // m along x from the body
  float speed;     // m/s of the body
  bool taken;
};

// The two parts of the limit do not add up as plain distances: 1.2 m passes at rest, yet at 20
// m/s, where half a second covers 10 m, 10.1 m is refused. The numbers fit a sum of squares: 10
// squared is 100 and 10.1 squared is 102.01, while at rest 1.44 passes and 1.69 does not.
TEST_F(Bodies, ReportedPosesAreTakenWithinHalfASecondOfTravelAndAMargin) {
  const PoseCase cases[] = {{"1.2 m at rest", 1.2f, 0, true},
                            {"1.3 m at rest", 1.3f, 0, false},
                            {"10 m at 20 m/s", 10, 20, true},
                            {"10.1 m at 20 m/s", 10.1f, 20, false}};
  ShPlayer* driver = Human("ann", kPeer, {50, 0, 50});
  for (const PoseCase& c : cases) {
    // Each case gets a fresh body, because a report soon after an evaluated one on the same body
    // would be dropped whatever its distance.
    ShMovable* car = Body({0, 10, 0}, 1, false);
    car->controller = driver;
    car->positionRB->SetVelocity({c.speed, 0, 0});
    core->host.sent.clear();
    Vector3 start = car->GetPosition();
    Vector3 report = start + Vector3{c.distance, 0, 0};
    EXPECT_EQ(Sv(car)->SvTryUpdateSmooth(report, Quaternion::Identity()), c.taken) << c.name;
    if (c.taken) {
      EXPECT_NEAR(car->GetPosition().x, report.x, 1e-4f) << c.name;
      EXPECT_NEAR(car->Velocity().x, c.speed, 1e-3f) << c.name;  // kept
      EXPECT_TRUE(core->host.To(kPeer).empty()) << c.name;
    } else {
      EXPECT_EQ(car->GetPosition(), start) << c.name;
      // A refusal leaves the body in place and sends the driver one packet with the server's own
      // pose, so that the client can return to it.
      ASSERT_EQ(core->host.To(kPeer).size(), 1u) << c.name;
      EXPECT_EQ(core->host.To(kPeer)[0].bytes,
                Expect(ClPacket::RepositionSelf).Vec(start).Rot(Quaternion::Identity()).b)
          << c.name;
    }
    car->Destroy();
  }
}

TEST_F(Bodies, ReportsCloserThanTheGateAreDroppedUnanswered) {
  ShPlayer* driver = Human("ann", kPeer, {50, 0, 50});
  ShMovable* car = Body({0, 10, 0}, 1, false);
  car->controller = driver;
  EXPECT_TRUE(Sv(car)->SvTryUpdateSmooth({0.5f, 10, 0}, Quaternion::Identity()));
  // The gate lies somewhere between this 0.05 s, which is too soon, and the 0.0875 s reached
  // further down.
  Advance(0.05);
  core->host.sent.clear();
  EXPECT_FALSE(Sv(car)->SvTryUpdateSmooth({0.6f, 10, 0}, Quaternion::Identity()));
  // This report is far out of range, but it arrives within the gate and is dropped before its
  // distance matters. That is why no reposition packet goes out.
  EXPECT_FALSE(Sv(car)->SvTryUpdateSmooth({50, 10, 0}, Quaternion::Identity()));
  EXPECT_TRUE(core->host.sent.empty());
  EXPECT_NEAR(car->GetPosition().x, 0.5f, 1e-4f);
  Advance(0.0375);  // 0.0875 s after the evaluated one
  // The dropped reports did not restart the gate: they came 0.0375 s before this one, which is
  // less than the 0.05 s refused above, and still this one is taken.
  EXPECT_TRUE(Sv(car)->SvTryUpdateSmooth({0.7f, 10, 0}, Quaternion::Identity()));
}

TEST_F(Bodies, NonFiniteReportsAreRefusedAndRotationsNormalised) {
  ShPlayer* driver = Human("ann", kPeer, {50, 0, 50});
  ShMovable* car = Body({0, 10, 0}, 1, false);
  car->controller = driver;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Bad {
    Vector3 p;
    Quaternion r;
  };
  // Two bad positions and two bad rotations. The all-zero quaternion is finite but has no length,
  // so it cannot be normalised to a rotation.
  for (const Bad& b :
       {Bad{{nan, 10, 0}, Quaternion::Identity()}, Bad{{0, inf, 0}, Quaternion::Identity()},
        Bad{{0, 10, 0}, {0, 0, 0, 0}}, Bad{{0, 10, 0}, {nan, 0, 0, 1}}}) {
    // Waits out the gate, so that each report is evaluated and answered instead of being dropped
    // in silence.
    Advance(0.1);
    core->host.sent.clear();
    EXPECT_FALSE(Sv(car)->SvTryUpdateSmooth(b.p, b.r));
    EXPECT_EQ(core->host.To(kPeer).size(), 1u);  // answered with the server's pose
    EXPECT_TRUE(std::isfinite(car->GetPosition().x) && std::isfinite(car->GetRotation().w));
  }
  Advance(0.1);
  Quaternion turned = Quaternion::Euler(0, 90, 0);
  // A rotation of three times unit length still names a direction, so it is accepted and scaled
  // back to length 1.
  EXPECT_TRUE(Sv(car)->SvTryUpdateSmooth({0, 10, 0},
                                         {turned.x * 3, turned.y * 3, turned.z * 3, turned.w * 3}));
  Quaternion r = car->GetRotation();
  EXPECT_NEAR(Quaternion::Dot(r, r), 1, 1e-4f);
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  EXPECT_NEAR(std::abs(Quaternion::Dot(r, turned)), 1, 1e-4f);
}

// ---- pose history -----------------------------------------------------------

TEST_F(Bodies, HistoryKeepsTheLatestEightAndAHardPushStartsAfresh) {
  ShMovable* car = Body({0, 10, 0}, 1, false);
  SvPhysical* sv = Sv(car);
  for (int i = 1; i <= 20; ++i) {
    // The time is set by hand, giving each entry its own whole-second timestamp to recognise it
    // by.
    sm->time = static_cast<float>(i);
    car->SetPosition({static_cast<float>(i), 10, 0});
    sv->PushStateUpdate(false);
  }
  // Twenty pushes with room for eight leave the entries 13 to 20, oldest in front.
  ASSERT_EQ(sv->stateBuffer.size(), 8u);
  EXPECT_EQ(sv->stateBuffer.front().timestamp, 13);
  EXPECT_EQ(sv->stateBuffer.back().timestamp, 20);
  EXPECT_NEAR(sv->stateBuffer.back().position.x, 20, 1e-4f);
  EXPECT_EQ(sv->lastState.timestamp, 20);

  // A hard push empties the history and then records the current pose, leaving one entry with
  // timestamp 20.
  sv->PushStateUpdate(true);
  EXPECT_EQ(sv->stateBuffer.size(), 1u);
  // In the same instant as the oldest entry: skipped.
  sv->PushStateUpdate(false);
  EXPECT_EQ(sv->stateBuffer.size(), 1u);
  sm->time = 21;
  sv->PushStateUpdate(false);
  // The check compares the time with the oldest entry, not the newest. The oldest is from 20 and
  // the time is 21, so two pushes in the same instant are both stored: 1 + 2 = 3.
  sv->PushStateUpdate(false);  // the oldest is older: recorded again
  EXPECT_EQ(sv->stateBuffer.size(), 3u);
}

TEST_F(Bodies, EveryRestoreStartsTheHistoryAfresh) {
  ShMovable* car = Body({0, 10, 0}, 1, false);
  ASSERT_EQ(Sv(car)->stateBuffer.size(), 1u);  // the spawn's
  for (int i = 1; i <= 5; ++i) {
    sm->time = 100.0f + i;
    EXPECT_TRUE(Sv(car)->CheckUpdatable());
  }
  EXPECT_EQ(Sv(car)->stateBuffer.size(), 6u);
  // Without a fresh start, the six old poses around x = 0 would stay in the history beside the new
  // place at x = 5.
  car->Restore({5, 10, 5}, Quaternion::Identity(), Exterior());
  ASSERT_EQ(Sv(car)->stateBuffer.size(), 1u);
  EXPECT_NEAR(Sv(car)->stateBuffer.back().position.x, 5, 1e-4f);
}

// ---- the physics step ---------------------------------------------------------

TEST_F(Bodies, BuoyancyGrowsWithDepthUpToFiveTimesGravity) {
  const Vector3 g{0, -9.81f, 0};
  // The second argument is the height relative to the surface, negative below it. The lift is
  // gravity reversed times the depth in metres, capped at 5, so 10 m down gives the same as 5 m
  // would.
  EXPECT_NEAR(ShPhysical::Buoyancy(g, -10).y, 5 * 9.81f, 1e-4f);
  EXPECT_NEAR(ShPhysical::Buoyancy(g, -1).y, 9.81f, 1e-4f);
  EXPECT_NEAR(ShPhysical::Buoyancy(g, -0.5f).y, 0.5f * 9.81f, 1e-4f);

  // Deep under the sea a crate rises, slowed by the water's drag.
  ShMovable* crate = Body({0, -60, 0});
  Settle();
  Advance(0.04);
  EXPECT_TRUE(crate->isUnderwater);
  // Water counts as ground here, although nothing solid is below the crate.
  EXPECT_TRUE(crate->Grounded());
  EXPECT_EQ(crate->positionRB->drag(), crate->waterDrag);
  // Five times gravity up, once down; the drag takes its share of what
  // the body had at the start of each step.
  const float gain = (5 - 1) * 9.81f * 0.04f;
  // The crate starts at rest, so drag has nothing to slow in the first step: 4 * 9.81 * 0.04 is
  // about 1.57 m/s upward.
  EXPECT_NEAR(crate->Velocity().y, gain, 0.01f);
  Advance(0.04);
  // Now drag takes 2 * 0.04, or 8 percent, of the 1.57 m/s before the same gain is added: 1.44 +
  // 1.57 is about 3.01 m/s.
  EXPECT_NEAR(crate->Velocity().y, gain * (1 - 2 * 0.04f) + gain, 0.01f);
}

TEST_F(Bodies, BodiesThatFallOutOfTheWorldReturnToWhereTheyCameFrom) {
  ShMovable* crate = Body({3, 10, 0}, 1, false);
  Settle();
  // Far below the ground the next step puts the crate back at its spawn height of 10. The sideways
  // case after it shows that the limit is not just a matter of height.
  crate->SetPosition({3, -150, 0});
  Advance(0.04);
  EXPECT_NEAR(crate->GetPosition().y, 10, 1e-3f);
  crate->SetPosition({200000, 10, 0});  // beyond the float limit's square
  Advance(0.04);
  EXPECT_NEAR(crate->GetPosition().x, 3, 1e-3f);
}

TEST_F(Bodies, AResTingBodyFindsTheGroundBelowIt) {
  ShMovable* crate = Body({0, 0.5f, 0});
  Settle();
  Advance(0.2);
  ASSERT_NE(crate->ground, nullptr);
  EXPECT_EQ(crate->ground->gameObject()->name(), "Ground");
  // The outputs start with values that cannot be mistaken for the answer, so the checks prove that
  // the call wrote id and rot even though it returned false.
  int32_t id = -1;
  Vector3 offset{1, 1, 1};
  Quaternion rot;
  // The ground is a plain scene object without an entity. The body stands on something, but there
  // is no entity to give offsets from, and that is reported as id 0 with an all-zero rotation.
  EXPECT_FALSE(crate->GroundEntityOffsets(id, offset, rot));
  EXPECT_EQ(id, 0);
  EXPECT_EQ(rot, (Quaternion{0, 0, 0, 0}));
}

TEST_F(Bodies, ActivationCarriesVelocitiesAndHealth) {
  ShMovable* car = Body({0, 10, 0}, 1, false);
  car->positionRB->SetVelocity({1, 2, 3});
  // The records are read in the order of this type list, from the entity's id up to the movable
  // level. The list must follow the order in which the levels write their data, or the later
  // fields are read from the wrong bytes.
  const auto [id, entityLevel, riders, physical, movable] =
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::MountableActivation,
                        msg::cl::PhysicalActivation, msg::cl::MovableActivation>(
          test::ActivationBytes(*Sv(car)));
  EXPECT_EQ(physical.velocity, (Vector3{1, 2, 3}));
  EXPECT_EQ(movable.health, car->maxStat);
  EXPECT_EQ(id.entityID, car->ID);
}

TEST_F(Bodies, ForcesReachTheHumanDriversClientToo) {
  ShPlayer* driver = Human("ann", kPeer, {50, 0, 50});
  ShMovable* car = Body({0, 10, 0}, 2, false);
  car->controller = driver;
  core->host.sent.clear();
  Sv(car)->SvForce({4, 0, 0});
  // The force acts as an impulse: 4 on a mass of 2 changes the velocity by 2 at once, with no time
  // step in between.
  EXPECT_NEAR(car->Velocity().x, 2, 1e-4f);
  ASSERT_EQ(core->host.To(kPeer).size(), 1u);
  // The client is sent the force itself, not the resulting velocity of 2.
  EXPECT_EQ(core->host.To(kPeer)[0].bytes, Expect(ClPacket::Force).Vec({4, 0, 0}).b);
}

// ---- health -----------------------------------------------------------------

TEST_F(Bodies, DestroyablesRestoreOnFirstSpawnRaiseEventsAndDieDestroyed) {
  auto* fire = Make<ShDestroyable, SvDestroyable>("Fire", Exterior());
  EXPECT_TRUE(fire->IsDead());  // health 0 before the first spawn
  Add(fire);
  EXPECT_EQ(fire->health, 20);
  EXPECT_FALSE(fire->IsDead());
  fire->svDestroyable->Damage(DamageIndex::Gun, 5, nullptr, nullptr, {}, {});
  EXPECT_EQ(fire->health, 20);  // the plugins change health, not the program
  ASSERT_EQ(events.Of(GameSourceEvent::DestroyableDamage).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::DestroyableDamage)[0].args.size(), 7u);
  // Death means health of exactly zero: the smallest remainder, such as 0.01, still counts as
  // alive.
  fire->health = 0.0f;
  EXPECT_TRUE(fire->IsDead());
  fire->health = 0.01f;
  EXPECT_FALSE(fire->IsDead());
  fire->svDestroyable->SvDestroySelf();
  EXPECT_EQ(events.Of(GameSourceEvent::DestroyableDestroySelf).size(), 1u);

  // The id is copied first because ShDie destroys this entity's object.
  const int32_t id = fire->ID;
  fire->ShDie(nullptr);
  ASSERT_EQ(events.Of(GameSourceEvent::DestroyableDeath).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::DestroyableDeath)[0].args[0], "#" + std::to_string(id));
  EXPECT_TRUE(fire->Go()->destroyed());
  EXPECT_EQ(ShDestroyable::HitEffectPool(DamageIndex::Melee), 2);
  EXPECT_EQ(ShDestroyable::HitEffectPool(DamageIndex::Gun), 1);
  EXPECT_EQ(ShDestroyable::HitEffectPool(DamageIndex::Collision), 1);
}

TEST_F(Bodies, MovablesDieInPlaceRaisingDeathThenMovableDeath) {
  ShMovable* car = Body({0, 10, 0}, 1, false);
  events.events.clear();
  Sv(car)->Damage(DamageIndex::Gun, 5, nullptr, nullptr, {}, {});
  // Damage to a movable raises the movable event alone, whereas its death below raises two events,
  // the general one first.
  EXPECT_EQ(events.Ids(), (std::vector<int>{400}));
  events.events.clear();
  car->ShDie(nullptr);
  EXPECT_EQ(events.Ids(), (std::vector<int>{301, 401}));
  EXPECT_EQ(car->health, 0);
  // Unlike a destroyable, a dead movable keeps its object and its id, because it is brought back
  // later by Respawn and Restore.
  EXPECT_FALSE(car->Go()->destroyed());
  EXPECT_EQ(EntityCollections::FindByID(car->ID), car);
  EXPECT_EQ(Sv(car)->RespawnTime(), 10);
  events.events.clear();
  Sv(car)->Respawn();
  EXPECT_EQ(events.Ids(), (std::vector<int>{402}));
  // Put back where it is asked, with full health.
  car->Restore({4, 10, 0}, Quaternion::Identity(), Exterior());
  EXPECT_EQ(car->health, car->maxStat);
  EXPECT_NEAR(car->GetPosition().x, 4, 1e-4f);
}

// The collision damage asked for a crafted contact.
struct ImpactCase {
  const char* name;
  float impact;
  float otherMass;  // 0: a wall
  bool damaged;
  float amount;
};

TEST_F(Bodies, CollisionDamageNeedsMoreThan24AndCapsTheMassRatioAtTwo) {
  // The damage is impact * 0.005 * mass ratio * maxStat, rounded up. A wall counts as ratio 1, so
  // 24.5 gives 12.25 and becomes 13. Three times the mass is capped at 2, so 30 gives 30 and not
  // 45; half the mass gives 7.5 and becomes 8.
  const ImpactCase cases[] = {{"exactly 24", 24, 0, false, 0},
                              {"24.5 on a wall", 24.5f, 0, true, std::ceil(24.5f * 0.005f * 100)},
                              {"30 on a wall", 30, 0, true, 15},
                              {"30 on a body of three times the mass", 30, 3, true, 30},
                              {"30 on a body of half the mass", 30, 0.5f, true, 8}};
  for (const ImpactCase& c : cases) {
    auto* car = Body<ShMovable, RecordingMovableSv>({0, 10, 0}, 1, false);
    car->maxStat = 100;
    ShMovable* other = c.otherMass > 0 ? Body({5, 10, 0}, c.otherMass, false) : nullptr;
    engine::Collision hit;
    // The relative velocity runs along the contact normal set below, so the full impact counts as
    // a direct hit.
    hit.relativeVelocity = {0, c.impact, 0};
    hit.rigidbody = other ? other->positionRB : nullptr;
    hit.collider = other ? other->GetComponent<engine::BoxCollider>() : nullptr;
    hit.contacts.push_back(
        {{0, 9.5f, 0}, {0, 1, 0}, car->GetComponent<engine::BoxCollider>(), hit.collider, 0});
    events.events.clear();
    Sv(car)->OnContact(hit);
    // The cast holds because Body was asked for RecordingMovableSv as this car's server half.
    auto& asked = static_cast<RecordingMovableSv*>(car->svMovable)->asked;
    ASSERT_EQ(asked.size(), c.damaged ? 1u : 0u) << c.name;
    if (c.damaged) {
      EXPECT_EQ(asked[0].kind, DamageIndex::Collision) << c.name;
      EXPECT_EQ(asked[0].amount, c.amount) << c.name;
    }
    EXPECT_EQ(events.Of(GameSourceEvent::MovableDamage).size(), asked.size()) << c.name;
    car->Destroy();
    if (other) other->Destroy();
  }
}

TEST_F(Bodies, CollisionsCreditTheOtherBodysThrowerAndHurtTheDriverAboveTheShare) {
  auto* npc = Make<ShPlayer, DriverSv>("Player", Exterior(), {50, 0, 50});
  Add(npc);
  auto* npcSv = static_cast<DriverSv*>(npc->svEntity);
  ShPlayer* thrower = Human("ann", kPeer, {60, 0, 60});

  struct DriverCase {
    float impact;
    bool hurt;
  };
  // The driver's share is 0.35 of the impact. 28.5 gives 9.975 and leaves the driver unhurt, while
  // 30 gives 10.5 and hurts, so the limit lies between those two. The car itself is damaged in
  // both cases.
  for (DriverCase c : {DriverCase{28.5f, false}, DriverCase{30, true}}) {
    ShMovable* car = Body({0, 10, 0}, 1, false);
    car->controller = npc;
    ShMovable* rock = Body({5, 10, 0}, 1, false);
    rock->svEntity->thrower = thrower;
    engine::Collision hit;
    hit.relativeVelocity = {0, c.impact, 0};
    hit.rigidbody = rock->positionRB;
    hit.collider = rock->GetComponent<engine::BoxCollider>();
    hit.contacts.push_back({{0, 9.5f, 0}, {0, 1, 0}, nullptr, hit.collider, 0});
    events.events.clear();
    npcSv->hurts.clear();
    Sv(car)->OnContact(hit);
    auto damage = events.Of(GameSourceEvent::MovableDamage);
    ASSERT_EQ(damage.size(), 1u);
    // Argument 3 of the event is the attacker. The rock has no will of its own, so the blame goes
    // to whoever threw it.
    EXPECT_EQ(damage[0].args[3], "#" + std::to_string(thrower->ID));
    if (c.hurt) {
      ASSERT_EQ(npcSv->hurts.size(), 1u);
      EXPECT_NEAR(npcSv->hurts[0].amount, 30 * 0.35f, 1e-4f);
      EXPECT_EQ(npcSv->hurts[0].kind, DamageIndex::Random);
      // A computer-controlled driver is alerted first.
      EXPECT_EQ(events.Of(GameSourceEvent::PlayerAlert).size(), 1u);
    } else {
      EXPECT_TRUE(npcSv->hurts.empty());
    }
    car->Destroy();
    rock->Destroy();
  }
}

TEST_F(Bodies, AHeavyBodyDroppedOnAMovableDamagesItThroughThePhysicsWorld) {
  ShMovable* car = Body({0, 0.5f, 0}, 1);
  // Lets the car come to rest on the ground before the rock is made above it.
  Advance(0.2);
  ShPlayer* thrower = Human("ann", kPeer, {60, 0, 60});
  ShMovable* rock = Body({0, 3, 0}, 3);
  rock->svEntity->thrower = thrower;
  // At 40 m/s the rock could cover 8 m in the 0.2 s that follow, far more than the 2.5 m between
  // the two centres, so the hit falls within that time.
  rock->positionRB->SetVelocity({0, -40, 0});
  events.events.clear();
  Advance(0.2);
  auto damage = events.Of(GameSourceEvent::MovableDamage);
  // The physics world may report several contacts, and the rock can be damaged too, so the count
  // is a minimum. The first event must be the car's.
  ASSERT_GE(damage.size(), 1u);
  EXPECT_EQ(damage[0].args[0], "#" + std::to_string(car->ID));
  EXPECT_EQ(damage[0].args[3], "#" + std::to_string(thrower->ID));
}

TEST_F(Bodies, NoContactCountsBeforeTheGameStarts) {
  ShMovable* car = Body({0, 10, 0}, 1, false);
  ShManager::gameStarted = false;
  engine::Collision hit;
  // An impact of 100 is far above the limit of 24, so the missing event can be put down to
  // gameStarted alone.
  hit.relativeVelocity = {0, 100, 0};
  hit.contacts.push_back({{0, 9.5f, 0}, {0, 1, 0}, nullptr, nullptr, 0});
  events.events.clear();
  Sv(car)->OnContact(hit);
  EXPECT_TRUE(events.Of(GameSourceEvent::MovableDamage).empty());
}

TEST_F(Bodies, TheShippedCrateIsAPhysicalBodyThatSettlesOnTheGround) {
  // Reads the real content file from the source tree, so a change to the crate's health or mass
  // there has to be matched by the numbers below.
  auto t = Template::Parse(engine::ReadJsonFile(std::filesystem::path(QW_SOURCE_DIR) /
                                                "content/Prefab/Physical/Crate.json"),
                           "Crate.json");
  engine::GameObject* o =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, Exterior(), {0, 3, 0}, {});
  ASSERT_NE(o, nullptr);
  auto* crate = o->GetComponent<ShPhysical>();
  ASSERT_NE(crate, nullptr);
  // Here the index is assigned by hand, from the prefab's name, before the entity is added.
  crate->index = Util::GetPrefabIndex("Crate");
  Add(crate);
  ASSERT_NE(crate->svPhysical, nullptr);
  EXPECT_EQ(crate->health, 50);
  EXPECT_EQ(crate->positionRB->mass(), 20);
  Settle();
  // Fifty steps of 0.04 s make 2 s. Falling the 2.5 m to the resting height takes about 0.7 s,
  // which leaves time to settle.
  for (int i = 0; i < 50; ++i) Advance(0.04);
  EXPECT_NEAR(crate->GetPosition().y, 0.5f, 0.05f);
  EXPECT_NE(crate->ground, nullptr);
}

// A body every side simulates on its own.
class Bullet : public ShPhysical {
 public:
  bool SyncTransform() const override { return false; }
};

TEST_F(Bodies, UnsynchronisedBodiesStayOutOfPositionUpdatesAndAnnounceWhereTheyEnd) {
  Human("ann", kPeer, {2, 0, 2});  // sees it
  auto* bullet = Body<Bullet, SvPhysical>({0, 10, 0}, 0.01f, false);
  // A body that does not sync its transform is not due for position updates, so clients learn
  // nothing of its path from the server until it ends.
  EXPECT_FALSE(bullet->svPhysical->CheckUpdatable());
  EXPECT_TRUE(bullet->svPhysical->stateBuffer.size() <= 1u);
  core->host.sent.clear();
  const int32_t id = bullet->ID;
  const Vector3 at = bullet->GetPosition();
  bullet->Destroy();
  auto toAnn = core->host.To(kPeer);
  ASSERT_GE(toAnn.size(), 2u);
  // The final pose has to come before the removal, since a client could no longer place the body
  // after destroying it.
  EXPECT_EQ(toAnn[0].bytes,
            Expect(ClPacket::Relocate).Int(id).Vec(at).Rot(Quaternion::Identity()).b);
  EXPECT_EQ(toAnn[1].bytes[0], static_cast<uint8_t>(ClPacket::DestroyEntity));
}

// ---- the client half -----------------------------------------------------------

class RemoteBodies : public Bodies {
 protected:
  void SetUp() override {
    Bodies::SetUp();
    // The flags change after the base set-up, so the world is built as a server and the code
    // called from here on takes the client's branches.
    ShManager::isServer = false;
    ShManager::isClient = true;
  }
  void TearDown() override {
    ShManager::isClient = false;
    Bodies::TearDown();
  }
  // A body another client drives, seen here.
  ShMovable* Remote(Vector3 at) {
    auto* b = Make<ShMovable, ClPhysical>("Car", Exterior(), at);
    b->gameObject()->AddComponent<engine::BoxCollider>();
    b->gameObject()->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    // Does by hand what Add does for server entities: the entity needs its id and managers before
    // Initialize, and must be initialised before it is spawned.
    b->PreInitialize(EntityCollections::NewID(core->freeIDs), shm, core);
    b->Initialize();
    b->Spawn(at, Quaternion::Identity(), Exterior());
    return b;
  }
};

TEST_F(RemoteBodies, ReportsSetVelocitiesThatCloseTheGapInOneSendInterval) {
  ShMovable* car = Remote({0, 10, 0});
  ASSERT_NE(car->clPhysical, nullptr);
  car->clPhysical->UpdateLatestState({1, 10, 0}, Quaternion::Euler(0, 90, 0));
  // Closing a gap of 1 m at 8 m/s takes 0.125 s, the send interval. The turn uses the same factor:
  // a quarter turn, pi / 2, times 8.
  EXPECT_NEAR(car->Velocity().x, 8, 1e-3f);
  EXPECT_NEAR(car->positionRB->angularVelocity().y, std::numbers::pi_v<float> / 2 * 8, 1e-3f);
  // 270 degrees one way is 90 the other.
  car->clPhysical->UpdateLatestState({1, 10, 0}, Quaternion::Euler(0, 270, 0));
  EXPECT_NEAR(car->positionRB->angularVelocity().y, -std::numbers::pi_v<float> / 2 * 8, 1e-3f);
  // Too far to steer: placed there instead.
  car->clPhysical->UpdateLatestState({20000, 10, 0}, Quaternion::Identity());
  // Closing 20000 m in one interval would take 160000 m/s, so the body is moved at once. The
  // report before it becomes the previous state.
  EXPECT_NEAR(car->GetPosition().x, 20000, 1e-2f);
  EXPECT_EQ(car->clPhysical->previousState.position, (Vector3{1, 10, 0}));
}

TEST_F(RemoteBodies, AStaleBodySnapsToItsLastReportAtTheFiveSecondCheck) {
  ShMovable* car = Remote({0, 10, 0});
  car->clPhysical->StartRoutine(car->clPhysical->Resetter());
  sm->time = 100;
  car->clPhysical->UpdateLatestState({3, 10, 0}, Quaternion::Identity());
  sm->time = 100.3f;  // 0.3 s without a report
  Advance(5.01);
  EXPECT_NEAR(car->GetPosition().x, 3, 1e-3f);
  // The report had given the body 24 m/s. Standing still at 3 m shows that the check both placed
  // and stopped it.
  EXPECT_NEAR(car->Velocity().Magnitude(), 0, 1e-4f);
  // Zero velocity refreshed both states to now.
  EXPECT_GT(car->clPhysical->latestState.timestamp, 100.3f);
  EXPECT_EQ(car->clPhysical->previousState.timestamp, car->clPhysical->latestState.timestamp);
  EXPECT_EQ(car->clPhysical->latestState.position, car->GetPosition());
}

TEST_F(RemoteBodies, OnlyABodyWithoutAReportForAQuarterSecondSnapsAtTheCheck) {
  // The last report this long before the check at five seconds.
  const std::pair<double, bool> cases[] = {{0.3, true}, {0.2, false}};
  for (auto [gap, snaps] : cases) {
    ShMovable* car = Remote({0, 10, 0});
    car->clPhysical->StartRoutine(car->clPhysical->Resetter());
    // Places the report exactly gap seconds before the routine's check, which comes five seconds
    // after its start.
    Advance(5 - gap);
    car->clPhysical->UpdateLatestState({3, 10, 0}, Quaternion::Identity());
    // UpdateLatestState has just set a velocity towards 3 m. Clearing it keeps the body at 0, so
    // ending at 3 can come from the snap alone.
    car->positionRB->SetVelocity({});  // still where it was
    car->positionRB->SetAngularVelocity({});
    Advance(gap + 0.01);
    EXPECT_NEAR(car->GetPosition().x, snaps ? 3 : 0, 1e-3f) << gap;
    car->Destroy();
    // A frame of no time lets the destruction finish before the next case makes its body.
    Advance(0);
  }
}

// The client core's side of a movable's health.
struct FakeClientManager final : engine::Component, MovableClientService {
  ShPlayer* watched = nullptr;
  ShPlayer* local = nullptr;
  std::vector<float> markers;
  int mountHealthShown = 0;
  ShPlayer* WatchedPlayer() const override { return watched; }
  ShPlayer* LocalPlayer() const override { return local; }
  void StartDamageMarker(float angle) override { markers.push_back(angle); }
  void UpdateMountHealth() override { ++mountHealthShown; }
};

class DyingMovable : public ShMovable {
 public:
  int deaths = 0;
  // Counts each death before passing it on, so that a repeated death shows even when the health
  // was zero already.
  void ShDie(ShPlayer* attacker) override {
    ++deaths;
    ShMovable::ShDie(attacker);
  }
};

TEST_F(RemoteBodies, HealthFromTheServerKillsRevivesAndMarksTheWatchedPlayersHits) {
  auto* client = scene.CreateObject("ClientManager")->AddComponent<FakeClientManager>();
  auto* car = Make<DyingMovable, ClMovable>("Car", Exterior(), {0, 10, 0});
  car->gameObject()->AddComponent<engine::BoxCollider>();
  car->gameObject()->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
  car->PreInitialize(EntityCollections::NewID(core->freeIDs), shm, client);
  car->Initialize();
  ASSERT_NE(car->clMovable, nullptr);
  car->maxStat = 100;
  car->Spawn({0, 10, 0}, Quaternion::Identity(), Exterior());  // dead: restored
  EXPECT_EQ(car->health, 100);

  // An activation with health 0 kills even a copy already dead.
  car->health = 0;
  // Health is set to 0 directly above, which does not count as a death. The activation flag is
  // what makes this call run ShDie on a body that is already dead.
  car->clMovable->ClUpdateHealth(0, true);
  EXPECT_EQ(car->deaths, 1);
  // An update of 0 for a dead one only stores it.
  car->clMovable->ClUpdateHealth(0, false);
  EXPECT_EQ(car->deaths, 1);
  car->clMovable->ClUpdateHealth(60, false);
  EXPECT_EQ(car->health, 60);
  EXPECT_EQ(car->deaths, 1);

  // The hit angle shows a marker only for the watched player's movable.
  auto* ann = Make<ShPlayer>("Player", Exterior(), {50, 0, 50});
  car->controller = ann;
  car->clMovable->ClUpdateHealth(50, false, 1.5f);
  EXPECT_TRUE(client->markers.empty());
  client->watched = ann;
  // This is the one call of the four that meets every condition: a watched controller, an angle
  // other than 0, and no activation.
  car->clMovable->ClUpdateHealth(40, false, 1.5f);
  car->clMovable->ClUpdateHealth(30, false, 0);    // no angle: no marker
  car->clMovable->ClUpdateHealth(30, true, 2.0f);  // activations carry none
  EXPECT_EQ(client->markers, (std::vector<float>{1.5f}));
  EXPECT_EQ(client->mountHealthShown, 0);
}

TEST(CollisionSound, VolumeFallsWithTheImpactAboveTheThreshold) {
  // At the limit of 24 there is no sound and the result is empty. Above it a harder impact gives a
  // lower volume, from 1 at 30 down to 0.1 at 400.
  EXPECT_FALSE(ClPhysical::CollisionVolume(24));
  EXPECT_FLOAT_EQ(*ClPhysical::CollisionVolume(30), 1);
  EXPECT_FLOAT_EQ(*ClPhysical::CollisionVolume(72), 0.5f);
  EXPECT_FLOAT_EQ(*ClPhysical::CollisionVolume(400), 0.1f);
}

}  // namespace
}  // namespace qw
