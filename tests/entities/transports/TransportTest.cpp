#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/EntityClasses.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/ShAircraft.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "entities/transports/TransportClasses.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "tests/support/RecordingClient.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Adds a start from a server-bound packet number, so that requests sent by the client can be
// spelled out like the other packets.
struct Bytes : test::ByteBuilder<Bytes> {
  using ByteBuilder::ByteBuilder;
  explicit Bytes(SvPacket id) { b.push_back(static_cast<uint8_t>(id)); }
};

// A computer-controlled driver's server half: it follows a list of points
// as its waypoints.
class DriverSv final : public SvEntity, public ServerPlayerService {
 public:
  std::vector<Vector3> route;
  size_t next = 0;
  int reached = 0;
  // A vehicle talks to its driver through playerService, so it is set on construction, before the
  // driver is seated.
  DriverSv() { playerService = this; }
  // Peer 0 stands for no connection here, which is how this driver differs from the humans on
  // peers 2 and up.
  engine::PeerId Connection() const override { return 0; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  // Past the end of the route it returns false and leaves the caller's point as it was.
  bool NextWaypoint(Vector3& at) const override {
    if (next >= route.size()) return false;
    at = route[next];
    return true;
  }
  // Called when the vehicle considers a point reached; reached is what the test counts, next is
  // what NextWaypoint reads.
  void UpdateNextWaypoint() override {
    ++reached;
    ++next;
  }
};

// A computer-controlled driver's server half whose state and target the
// test sets; it counts the times it is told to pull over.
class YieldingDriverSv final : public SvEntity, public ServerPlayerService {
 public:
  int state = static_cast<int>(StateIndex::Waypoint);
  ShEntity* target = nullptr;
  int told = 0;
  YieldingDriverSv() { playerService = this; }
  engine::PeerId Connection() const override { return 0; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  // Accepts any state, but counts only requests to pull over. Since the state is really stored, a
  // caller that checks CurrentState() finds the driver already pulled over the next time.
  bool SetState(int s) override {
    told += s == static_cast<int>(StateIndex::PullOver);
    state = s;
    return true;
  }
  int CurrentState() const override { return state; }
  ShEntity* TargetEntity() const override { return target; }
  // The modes are recorded in order and not applied to the player.
  std::vector<uint8_t> modes;
  void SvUpdateMode(uint8_t mode) override { modes.push_back(mode); }
};

class Transports : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    ServerWorldFixture::SetUp();
    // Comes before the library is loaded, as the shipped templates refer to these classes by name.
    RegisterTransportClasses();
    ShManager::gameStarted = true;
    // Makes the engine's fixed step equal to the step Drive() advances by, so that a frame stands
    // for about one physics step.
    engine::Time::Get().SetFixedDeltaTime(ShManager::kPhysicsStep);
    lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" / "Transports");
    engine::GameObject* ground = scene.CreateObject("Ground", Exterior());
    // The top of the ground lies at height 0 and it reaches 300 m each way. The boats are spawned
    // at x 400 and beyond to have no ground under them.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {600, 1, 600};
    Advance(0);
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  // A shipped transport, initialised and spawned at a pose.
  template <class T = ShTransport>
  T* Spawn(const std::string& name, Vector3 at, Quaternion rotation = Quaternion::Identity(),
           float drag = -1) {
    // Looks the template up by the name it carries; the library must hold one, as the lines after
    // the check use it.
    std::shared_ptr<const Template> t;
    for (const auto& e : lib.entries())
      if (e.value->name() == name) t = e.value;
    EXPECT_NE(t, nullptr) << name;
    engine::GameObject* o =
        TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, Exterior(), at, rotation);
    // The object stays inactive while its index is set, its halves are linked and it is added;
    // Spawn comes last, once all of that is in place.
    o->SetActive(false);
    // A negative drag keeps the template's own. Tests that compare accelerations with exact
    // numbers pass 0, so that drag takes nothing away.
    if (drag >= 0) o->GetComponent<engine::Rigidbody>()->SetDrag(drag);
    // T has to fit the template's shared class, or this is null.
    auto* e = o->GetComponent<T>();
    e->index = Util::GetPrefabIndex(name);
    e->LinkHalves();
    Add(e);
    e->Spawn(at, rotation, Exterior());
    Advance(0);
    return e;
  }
  // Seats a driver in seat 0: a human on peer 3, or with human false a computer driver that
  // follows a route.
  ShPlayer* Driver(ShTransport* mount, bool human = true) {
    ShPlayer* p = human ? Human("ann", 3, mount->GetPosition())
                        : Add(Make<ShPlayer, DriverSv>("Player", Exterior(), mount->GetPosition()));
    // The seat only: the rider's own body stays out of these physics.
    mount->Mounted(p, 0);
    return p;
  }
  // Valid only for a driver made with human false; a human has a different server half.
  static DriverSv* Route(ShPlayer* p) { return static_cast<DriverSv*>(p->svEntity); }
  // Runs physics steps for seconds of game time, a frame per step.
  void Drive(float seconds, const std::function<void()>& eachStep = {}) {
    // The callback runs ahead of each step, so an input set in it is in force for that step. Any
    // positive time runs at least one frame, even half a physics step.
    for (float t = 0; t < seconds; t += ShManager::kPhysicsStep) {
      if (eachStep) eachStep();
      Advance(ShManager::kPhysicsStep);
    }
  }

  TemplateLibrary lib;
};

// ---- the control step -------------------------------------------------------------

TEST(TransportControl, SpeedLimitsAndSteering) {
  struct Limit {
    float throttle;
    uint8_t mode;
    float limit;
  };
  // From a top speed of 20: reverse gets half, Positive mode adds a quarter and Negative mode
  // halves. They combine, so reversing in Positive gives -12.5. Only the throttle's sign matters:
  // 0.3 gives the same 25 a full throttle would.
  const Limit limits[] = {{1, MoveMode::Normal, 20},
                          {-1, MoveMode::Normal, -10},
                          {-1, MoveMode::Positive, -12.5f},
                          {1, MoveMode::Negative, 10},
                          {0.3f, MoveMode::Positive, 25}};
  for (const Limit& c : limits)
    EXPECT_FLOAT_EQ(ShTransport::SpeedLimit(20, c.throttle, c.mode), c.limit) << c.throttle;

  // The faster the vehicle can go, the smaller the angle left at top speed: 13.5 of 45 at 30. Slow
  // vehicles are capped at the full lock, and a top speed of 0 gives the lock instead of a
  // division by zero.
  EXPECT_FLOAT_EQ(ShTransport::MinSteeringAngle(45, 30), 13.5f);
  EXPECT_FLOAT_EQ(ShTransport::MinSteeringAngle(45, 5), 45);  // never more than the lock
  EXPECT_FLOAT_EQ(ShTransport::MinSteeringAngle(45, 0), 45);

  struct Steer {
    float velocity, limit, angle;
  };
  // The angle slides from the full 45 at rest to 13.5 at the limit, by velocity over limit held
  // between 0 and 1. Rolling at -5 with a limit of -10 is half way: 45 - 0.5 × 31.5 = 29.25.
  // Moving against the limit's direction counts as 0, and a limit of 0 gives full lock. A positive
  // input gives a negative wheel angle.
  const Steer steers[] = {{0, 20, -45},  {20, 20, -13.5f},   {40, 20, -13.5f},
                          {-5, 20, -45}, {-5, -10, -29.25f}, {3, 0, -45}};
  for (const Steer& c : steers) {
    const float a = ShTransport::SteeringAngle(1, c.velocity, c.limit, 45, 13.5f);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_FLOAT_EQ(a, c.angle) << c.velocity << " " << c.limit;
  }
}

TEST(TransportControl, MotorAndBrakeRules) {
  // Torque falls in a line to nothing at the limit: 300 × (1 - 10/20) = 150. Past the limit it
  // changes sign. In reverse both speed and limit are negative, so their ratio still works: -5 of
  // -10 gives half, backwards.
  EXPECT_FLOAT_EQ(ShWheeled::MotorTorque(300, 1, 0, 20), 300);
  EXPECT_FLOAT_EQ(ShWheeled::MotorTorque(300, 1, 10, 20), 150);
  EXPECT_LT(ShWheeled::MotorTorque(300, 1, 25, 20), 0);  // engine braking past the limit
  EXPECT_FLOAT_EQ(ShWheeled::MotorTorque(300, -1, -5, -10), -150);
  EXPECT_FLOAT_EQ(ShWheeled::MotorTorque(300, 1, 5, 0), 0);  // no top speed: no torque
  // Coasting brakes with half the given strength at top speed and in proportion below it, so a
  // vehicle at rest gets none from this rule; a top speed of 0 gives 0 too.
  EXPECT_FLOAT_EQ(ShWheeled::CoastingBrake(400, 20, 20), 200);
  EXPECT_FLOAT_EQ(ShWheeled::CoastingBrake(400, 0, 20), 0);
  EXPECT_FLOAT_EQ(ShWheeled::CoastingBrake(400, 5, 0), 0);
}

TEST_F(Transports, ReversingWhileRollingBrakesAndSlowReversesTheMotor) {
  auto* car = Spawn<ShWheeled>("Sedan", {0, 0.2f, 0});
  ShPlayer* driver = Driver(car);
  // These stop the test early, because the torque checks below mean nothing without a controller
  // and the four wheels.
  ASSERT_EQ(car->seats.size(), 2u);
  ASSERT_EQ(car->controller, driver);
  ASSERT_EQ(car->wheels.size(), 4u);
  EXPECT_FLOAT_EQ(car->engineStrength, 300);  // 1200 kg over four wheels
  driver->input = {-1, 0, 0};
  // The speed is set by hand and the control step called directly, so no physics runs between
  // cause and check. Reverse at 5 m/s forward must brake at full strength with the motor off.
  car->forwardVelocity = 5;
  car->MoveControlled();
  for (auto* w : car->wheels) {
    EXPECT_FLOAT_EQ(w->motorTorque, 0);
    EXPECT_FLOAT_EQ(w->brakeTorque, car->brakeStrength);
  }
  // Slow enough to count as standing: the same input now drives the motor backwards and lets go of
  // the brake.
  car->forwardVelocity = 0.05f;
  car->MoveControlled();
  for (auto* w : car->wheels) {
    EXPECT_LT(w->motorTorque, 0);
    EXPECT_FLOAT_EQ(w->brakeTorque, 0);
  }
  // The seat is emptied before the inputs are reset, since the half-strength parking brake is for
  // a vehicle without a driver.
  car->Dismounted(0);
  car->ResetInputs();  // parked: holds itself
  for (auto* w : car->wheels) EXPECT_FLOAT_EQ(w->brakeTorque, car->brakeStrength * 0.5f);
}

TEST_F(Transports, SteeringCountAboveTheWheelCountSteersTheWheelsThatExist) {
  auto* car = Spawn<ShWheeled>("Sedan", {0, 0.2f, 0});
  // Nine steering wheels on a car with four: the count must be cut to the wheels present, or the
  // loop would run past the end of the list.
  car->steeringCount = 9;
  car->SetSteeringAngle(12);
  for (auto* w : car->wheels) EXPECT_FLOAT_EQ(w->steerAngle, 12);
}

TEST_F(Transports, ACarDrivesStraightThenTurnsOnFlatGround) {
  auto* car = Spawn<ShWheeled>("Sedan", {0, 0.2f, 0});
  ShPlayer* driver = Driver(car);
  Drive(1);  // settle on the suspension
  const Vector3 start = car->GetPosition();
  // The car starts facing along z, so z measures the drive and x the drift. After 6 s at full
  // throttle it must be over 20 m on and less than 1 m aside.
  Drive(6, [&] { driver->input = {1, 0, 0}; });
  const Vector3 moved = car->GetPosition() - start;
  EXPECT_GT(moved.z, 20);
  EXPECT_LT(std::abs(moved.x), 1);
  EXPECT_GT(car->forwardVelocity, 8);
  // An upward share of 0.95 allows a lean of about 18 degrees.
  EXPECT_GT(car->MainT()->up().y, 0.95f);

  Drive(4, [&] { driver->input = {1, 0, 1}; });  // positive steering turns left
  // Left of a car that faced z is -x; a share of -0.3 means it has come round by at least 17
  // degrees.
  EXPECT_LT(car->MainT()->forward().x, -0.3f);
  EXPECT_GT(car->MainT()->up().y, 0.9f);
}

TEST_F(Transports, ATrackedVehicleTurnsOnTheSpot) {
  auto* tank = Spawn<ShTracked>("Tank", {0, 0.2f, 0});
  ShPlayer* driver = Driver(tank);
  Drive(1);
  const Vector3 start = tank->GetPosition();
  // Steering with no throttle. On a tracked vehicle this drives all wheels with a tenth of the
  // engine's strength, which is checked once directly before the physics run.
  driver->input = {0, 0, -1};
  // Cleared so that no speed left over from settling enters the torque compared below.
  tank->forwardVelocity = 0;
  tank->MoveControlled();
  for (auto* w : tank->wheels) EXPECT_FLOAT_EQ(w->motorTorque, tank->engineStrength * 0.1f);
  Drive(3, [&] { driver->input = {0, 0, -1}; });
  EXPECT_GT(tank->positionRB->angularVelocity().y, 0.3f);  // toward the right
  // It may creep while it spins, but 3 s of turning must leave it within 1.5 m of where it was.
  EXPECT_LT((tank->GetPosition() - start).Magnitude(), 1.5f);
}

TEST_F(Transports, AParkedBikeStandsOnItsKickStandAndARiderKeepsItUpright) {
  auto* bike = Spawn<ShBike>("Bike", {0, 0.2f, 0});
  ASSERT_NE(bike->kickStand, nullptr);
  // Three seconds let the bike tip onto the stand and come to rest; the checks after it ask for
  // both a small lean and almost no speed.
  Drive(3);  // leans over onto its stand
  EXPECT_TRUE(bike->kickStand->enabled()) << "out while nobody drives";
  EXPECT_GT(bike->MainT()->up().y, 0.9f);
  EXPECT_LT(bike->positionRB->velocity().Magnitude(), 0.05f);

  ShPlayer* rider = Driver(bike);
  EXPECT_FALSE(bike->kickStand->enabled()) << "folded for the ride";
  Drive(0.5f);  // upright again
  const Vector3 start = bike->GetPosition();
  // The bike may have turned a little while it leaned, so the drive is measured against the
  // heading it really has, flattened to the ground, and not against z.
  Vector3 heading = bike->MainT()->forward();
  heading.y = 0;
  heading = heading.Normalized();
  Drive(6, [&] { rider->input = {1, 0, 0}; });
  const Vector3 moved = bike->GetPosition() - start;
  // Splits the movement: the part along the heading is the distance ridden, and what remains after
  // taking it away is the drift to the side.
  const float ahead = Vector3::Dot(moved, heading);
  EXPECT_GT(ahead, 20);
  EXPECT_LT((moved - heading * ahead).Magnitude(), 2) << "straight on";
  EXPECT_GT(bike->MainT()->up().y, 0.9f) << "the lean holds it up without its stand";

  Drive(3, [&] { rider->input = {1, 0, 1}; });
  // The upward part of this cross product tells the side: from a heading along z, a bike that now
  // faces -x gives -1. Negative is therefore left.
  EXPECT_LT(Vector3::Cross(heading, bike->MainT()->forward()).y, -0.2f) << "turned left";
  EXPECT_GT(bike->MainT()->up().y, 0.8f);

  rider->input = {};
  bike->Dismounted(0);  // as a dismount does: the seat, then the inputs
  bike->ResetInputs();
  EXPECT_TRUE(bike->kickStand->enabled());
}

// Steerables find their skid sound on the node the template names; it
// plays while driven only.
TEST(SkidSound, ShippedSteerablesTakeTheirSkidSoundFromTheTemplate) {
  RegisterEntityClasses();
  RegisterTransportClasses();
  TemplateLibrary lib;
  lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" / "Transports");
  for (const char* name : {"Bike", "Sedan"}) {
    std::shared_ptr<const Template> t;
    for (const auto& e : lib.entries())
      if (e.value->name() == name) t = e.value;
    ASSERT_NE(t, nullptr) << name;
    engine::Scene scene;
    engine::GameObject* o =
        TemplateLibrary::Instantiate(t, scene, TemplateRole::Client, nullptr, {}, {});
    ASSERT_NE(o, nullptr) << name;
    auto* steerable = o->GetComponent<ShSteerable>();
    // Neither a manager nor a client is passed; the skid sound has to be set up from the template
    // alone. PreInitialize comes before Initialize, and the client half is read only after both.
    steerable->PreInitialize(1, nullptr, nullptr);
    steerable->Initialize();
    ClSteerable* cl = steerable->clSteerable;
    ASSERT_NE(cl, nullptr) << name;
    engine::Transform* node = o->transform()->Find("Skid");
    ASSERT_NE(node, nullptr) << name;
    // Must be the very component on the "Skid" node, since a transport can carry more than one
    // sound.
    ASSERT_EQ(cl->skidSound, node->gameObject()->GetComponent<engine::AudioSource>()) << name;
    EXPECT_TRUE(cl->skidSound->loop) << name;
    EXPECT_FALSE(cl->skidSound->enabled()) << name << ": silent while parked";
    cl->TurnOn();
    EXPECT_TRUE(cl->skidSound->enabled()) << name;
    cl->TurnOff();
    EXPECT_FALSE(cl->skidSound->enabled()) << name;
    // A wheel's share of the load: 46 × mass / wheels to be heard, half
    // of that to smoke.
    const float share =
        steerable->positionRB->mass() * 46 / static_cast<float>(steerable->wheels.size());
    // For the Sedan, 1200 kg on four wheels, that is 300 × 46 = 13800 to be heard and 6900 to
    // smoke.
    EXPECT_FLOAT_EQ(cl->soundThreshold, share) << name;
    EXPECT_FLOAT_EQ(cl->smokeThreshold, share / 2) << name;
    // Both rounds of the loop use ID 1, so the collections are emptied before the next vehicle
    // takes it.
    EntityCollections::ClearAll();
  }
}

TEST(SkidSound, HeardOnlyAboveItsThresholdAndNeverLouderThanFull) {
  // At the threshold itself there is no sound, nor for a value that is not a number. Above it the
  // excess is divided by 10000: 2100 over 100 leaves 2000, a volume of 0.2. Huge loads stop at 1.
  EXPECT_FALSE(ClSteerable::SkidVolume(100, 100).has_value());
  EXPECT_FALSE(ClSteerable::SkidVolume(99, 100).has_value());
  EXPECT_FALSE(ClSteerable::SkidVolume(std::nanf(""), 100).has_value());
  EXPECT_NEAR(*ClSteerable::SkidVolume(2100, 100), 0.2f, 1e-6f);
  EXPECT_FLOAT_EQ(*ClSteerable::SkidVolume(1e9f, 100), 1);
}

// The client's seven transport actions, in their order after the
// movable's: buy, lock, unlock, lockpick, repair, park inside, park outside.
TEST(TransportActions, EachShowsInItsStateAndTheLockRequestsCarryTheLock) {
  RegisterEntityClasses();
  RegisterTransportClasses();
  // A static flag, switched back at the end together with the buttons and the collections, so that
  // later server tests do not run as a client.
  ShManager::isClient = true;
  engine::Scene scene{"Game", 0};
  engine::GameObject* managers = scene.CreateObject("Managers");
  auto* shm = managers->AddComponent<ShManager>();
  auto* client = managers->AddComponent<test::RecordingClient>();
  ShPlayer* me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
  // Ownership is judged against the client's local player, so "mine" in the table means owned by
  // this one.
  client->local = me;
  TemplateLibrary lib;
  lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" / "Transports");
  std::shared_ptr<const Template> t;
  for (const auto& e : lib.entries())
    if (e.value->name() == "Sedan") t = e.value;
  ASSERT_NE(t, nullptr);
  engine::GameObject* o =
      TemplateLibrary::Instantiate(t, scene, TemplateRole::Client, nullptr, {}, {});
  auto* car = o->GetComponent<ShTransport>();
  // The ID of 7 is the number looked for in the lock requests below.
  car->PreInitialize(7, shm, client);
  auto* cl = dynamic_cast<ClTransport*>(car->clEntity);
  ASSERT_NE(cl, nullptr);
  std::vector<ActionInfo>& actions = cl->Actions();
  ASSERT_GE(actions.size(), 7u);
  // Counts back from the end of the list, so the test does not depend on how many actions come
  // before the transport's own.
  const std::size_t first = actions.size() - 7;
  auto shown = [&] {
    std::vector<bool> out;
    for (std::size_t i = first; i < actions.size(); ++i) out.push_back(actions[i].Shown());
    return out;
  };
  // A car for sale shows the purchase alone. An owner sees lock or unlock, whichever changes the
  // state, and a locked car of nobody's shows none of the seven to this player.
  struct Case {
    EntityState state;
    bool mine;
    std::vector<bool> shown;
  } cases[] = {
      {EntityState::ForSale, false, {true, false, false, false, false, false, false}},
      {EntityState::Unlocked, true, {false, true, false, false, false, false, false}},
      {EntityState::Locked, true, {false, false, true, false, false, false, false}},
      {EntityState::Locked, false, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    car->state = c.state;
    // The empty handle stands for a car without an owner.
    car->owner = c.mine ? engine::Handle<ShPlayer>(me) : engine::Handle<ShPlayer>();
    EXPECT_EQ(shown(), c.shown) << static_cast<int>(c.state) << " " << c.mine;
  }
  client->sent.clear();
  // These run after the last case, in which neither action shows, so the requests go out without
  // asking Shown() first. Lock sends a 1 and unlock a 0 after the ID.
  actions[first + 1].ActionMethod();
  actions[first + 2].ActionMethod();
  EXPECT_EQ(client->sent, (std::vector<std::vector<uint8_t>>{
                              Bytes(SvPacket::TransportState).Int(7).Byte(1).b,
                              Bytes(SvPacket::TransportState).Int(7).Byte(0).b,
                          }));
  ActionInfo::ResetButtons();
  ShManager::isClient = false;
  EntityCollections::ClearAll();
}

// ---- boats ----------------------------------------------------------------------------

TEST_F(Transports, ABoatOutOfTheWaterGetsNoForcesAndOneInItMoves) {
  auto* dry = Spawn<ShBoat>("Boat", {0, 30, 0}, Quaternion::Euler(0, 0, 30));
  // With gravity off as well, any speed this tilted boat gains could only come from its own
  // engine, rudder or righting, and there must be none in the air.
  dry->positionRB->SetUseGravity(false);
  dry->orientStrength = {};  // no air control either
  ShPlayer* a = Driver(dry);
  Drive(1, [&] { a->input = {1, 0, 1}; });
  EXPECT_FALSE(dry->isUnderwater);
  EXPECT_LT(dry->positionRB->velocity().Magnitude(), 1e-3f);
  EXPECT_LT(dry->positionRB->angularVelocity().Magnitude(), 1e-3f);

  // Past the edge of the ground, so that the boat meets water and not the ground's box.
  auto* wet = Spawn<ShBoat>("Boat", {400, -7, 0});
  ShPlayer* b = Driver(wet);
  Drive(3, [&] { b->input = {1, 0, 0}; });
  // The boat may be bobbing at the moment of the check, so being below height 0 is accepted as
  // well.
  EXPECT_TRUE(wet->isUnderwater || wet->GetPosition().y < 0);
  EXPECT_GT(wet->forwardVelocity, 2);
}

TEST_F(Transports, ATiltedBoatInTheWaterIsTurnedUprightAtACappedRate) {
  struct Case {
    // Righting grows with the sine of the tilt, ten times it, up to a cap of 2.5: 5 degrees gives
    // about 0.87, while 60 degrees would give 8.66 and is held at 2.5.
    float tilt;          // degrees about z
    float acceleration;  // rad/s² about z, toward upright
  } cases[] = {{5, 10 * std::sin(5 * 3.14159265f / 180)}, {60, 2.5f}};
  float x = 400;
  for (const Case& c : cases) {
    auto* boat = Spawn<ShBoat>("Boat", {x, -7, 0}, Quaternion::Euler(0, 0, c.tilt), 0);
    x += 40;
    // Damping, gravity and any spin from spawning are all removed, so that the change in spin
    // comes from the righting alone.
    boat->positionRB->SetAngularDrag(0);
    boat->positionRB->SetUseGravity(false);
    boat->isUnderwater = true;
    boat->positionRB->SetAngularVelocity({});
    const float before = boat->positionRB->angularVelocity().z;
    // The frame may run one step or two, so the time is taken from the engine's fixed clock and
    // the gained spin is divided by that.
    const double from = engine::Time::Get().fixedTime();
    Drive(ShManager::kPhysicsStep / 2);  // a frame: one physics step or two
    const auto elapsed = static_cast<float>(engine::Time::Get().fixedTime() - from);
    ASSERT_GT(elapsed, 0);
    const float gained = (boat->positionRB->angularVelocity().z - before) / elapsed;
    // The boat is tilted by a positive angle, so turning upright is a negative spin. A fifth of
    // the expected rate is allowed either way.
    EXPECT_NEAR(gained, -c.acceleration, 0.2f * c.acceleration) << c.tilt;
  }
}

TEST_F(Transports, WheeledVehiclesLowerTheirCentreOfMassAndBikesPutItOnTheirAxles) {
  struct Case {
    const char* name;
    float scale;
  } cases[] = {{"Sedan", 0.4f}, {"Tank", 0.4f}, {"Bike", 0}};
  float x = 0;
  for (const Case& c : cases) {
    auto* t = Spawn(c.name, {x, 0.5f, 0});
    x += 20;
    // Read before the reset, because the reset replaces the vehicle's own centre with the one
    // computed from its colliders.
    const float set = t->positionRB->centerOfMass().y;
    t->positionRB->ResetCenterOfMass();
    const float middle = t->positionRB->centerOfMass().y;
    // With a middle near 0 each scale would give the same answer and the comparison would prove
    // nothing.
    ASSERT_GT(std::abs(middle), 0.05f) << c.name;
    // The Sedan and the Tank keep 0.4 of the middle's height, while the Bike's centre comes down
    // to 0.
    EXPECT_NEAR(set, middle * c.scale, 1e-4f) << c.name;
  }
}

TEST_F(Transports, ASirenSendsTheComputerDriverAheadWithoutATargetToPullOver) {
  auto* police = Spawn<ShEmergencyVehicle>("PoliceCar", {0, 0.2f, 0});
  // Held in place, as are the cars it meets. The later cases lie beyond the ground's edge, where a
  // free vehicle would fall.
  police->positionRB->SetKinematic(true);
  Driver(police);
  ShEntity* someone = Human("cat", 5, {40, 0, 40});
  struct Case {
    const char* what;
    float distance;
    bool target;
    int state;
    int told;
  } cases[] = {
      {"ahead", 20, false, static_cast<int>(StateIndex::Waypoint), 1},
      {"with a target", 20, true, static_cast<int>(StateIndex::Waypoint), 0},
      {"pulled over already", 20, false, static_cast<int>(StateIndex::PullOver), 0},
      {"too far", 60, false, static_cast<int>(StateIndex::Waypoint), 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    // Each case is set up 200 m further along x, out of reach of the one before.
    police->SetTransform({x, 0.2f, 0}, Quaternion::Identity(), true);
    // Raised into the watch's line, which runs 2 m up from the front.
    auto* car = Spawn("Sedan", {x, 1.2f, c.distance});
    car->positionRB->SetKinematic(true);
    auto* p = Add(Make<ShPlayer, YieldingDriverSv>("Player", Exterior(), car->GetPosition()));
    car->Mounted(p, 0);
    auto* driver = static_cast<YieldingDriverSv*>(p->svEntity);
    // State and target are set before the siren starts, so that the first look already sees the
    // case as the table gives it.
    driver->state = c.state;
    driver->target = c.target ? someone : nullptr;
    Advance(0);
    ASSERT_TRUE(police->svEmergencyVehicle->SvSetSiren(true)) << c.what;
    for (int i = 0; i < 15; ++i) Advance(0.02);  // over a quarter second
    // Exactly one order in 0.3 s: once told, the driver is in the PullOver state, and such a
    // driver is not told again.
    EXPECT_EQ(driver->told, c.told) << c.what;
    ASSERT_TRUE(police->svEmergencyVehicle->SvSetSiren(false));
    // Off: the watch ends.
    driver->state = static_cast<int>(StateIndex::Waypoint);
    // The driver is made eligible again, so a watch still running would tell it within the next
    // 0.6 s and raise the count.
    driver->target = nullptr;
    const int before = driver->told;
    for (int i = 0; i < 30; ++i) Advance(0.02);
    EXPECT_EQ(driver->told, before) << c.what << ": the siren is off";
    car->Destroy();
    x += 200;
  }
}

TEST_F(Transports, WhatIsAheadOfAComputerDriverBlocksIt) {
  auto* car = Spawn("Sedan", {0, 0.2f, 0});
  car->positionRB->SetKinematic(true);
  Driver(car, false);
  // Road markers stand 10 m ahead across the line that runs 2 m up.
  auto marker = [&](const char* tag, Quaternion rotation) {
    engine::GameObject* o = scene.CreateObject(tag, Exterior());
    o->SetTag(tag);
    o->SetLayer(LayerIndex::transparent);
    o->transform()->SetPositionAndRotation({0, 0, 10}, rotation);
    // The box is centred at height 0 and 6 high, so it reaches up to 3 m and crosses the line at 2
    // m.
    o->AddComponent<engine::BoxCollider>()->size = {6, 6, 0.5f};
    Advance(0);
    return o;
  };
  // IsBlocked does more than answer: it can also send an abandoned car back, as the end of this
  // test shows.
  auto blocked = [&] {
    engine::RaycastHit hit;
    return car->svTransport->IsBlocked(hit);
  };
  EXPECT_FALSE(blocked()) << "an empty road";

  // A car heading along z waits on the lights of the other plane.
  std::optional<float> green, red;
  // Finds one moment of green and one of red by stepping through ten minutes in quarter seconds,
  // so the test needs no knowledge of the lights' timing.
  for (float t = 0; t < 600 && !(green && red); t += 0.25f) {
    const auto c = SceneManager::IntersectionColorAt(t, SceneManager::PlaneDirection::X);
    if (c == SceneManager::LightColor::Green && !green) green = t;
    if (c == SceneManager::LightColor::Red && !red) red = t;
  }
  ASSERT_TRUE(green && red);
  engine::GameObject* lights = marker("Intersection", Quaternion::Identity());
  // The manager's clock is set directly. The same marker must let the car through at one time and
  // hold it at the other.
  sm->time = *green;
  EXPECT_FALSE(blocked()) << "green";
  sm->time = *red;
  EXPECT_TRUE(blocked()) << "red";
  scene.DestroyImmediate(lights);

  // A junction blocks only one that faces it, and only with cross traffic.
  engine::GameObject* facing = marker("Junction", Quaternion::Euler(0, 180, 0));
  EXPECT_FALSE(blocked()) << "no traffic";
  // A car 3 m to the side and 3 m ahead, between the driver and the junction.
  auto* traffic = Spawn("Sedan", {-3, 1.2f, 3});
  traffic->positionRB->SetKinematic(true);
  Advance(0);
  EXPECT_TRUE(blocked()) << "traffic from the side";
  scene.DestroyImmediate(facing);
  // The cross traffic is still there, so the marker's direction is the one thing that makes this
  // junction free.
  engine::GameObject* away = marker("Junction", Quaternion::Identity());
  EXPECT_FALSE(blocked()) << "a junction it leaves";
  scene.DestroyImmediate(away);
  traffic->Destroy();
  Advance(0);

  // A car ahead: one with a driver blocks, one without is put back.
  auto* ahead = Spawn("Sedan", {0, 1.2f, 10});
  ahead->positionRB->SetKinematic(true);
  Advance(0);
  // Clears earlier events, so that the single respawn counted below is the one caused by the call.
  events.events.clear();
  EXPECT_FALSE(blocked()) << "nobody drives it";
  const auto respawned = events.Of(GameSourceEvent::MovableRespawn);
  ASSERT_EQ(respawned.size(), 1u);
  EXPECT_EQ(respawned[0].args[0], "#" + std::to_string(ahead->ID));
  // The look just made respawned this car. It is put in the line again and given a driver, and now
  // it must block.
  ahead->SetTransform({0, 1.2f, 10}, Quaternion::Identity(), true);
  ahead->Mounted(Human("bob", 4, {0, 1.2f, 10}), 0);
  Advance(0);
  EXPECT_TRUE(blocked()) << "a driven car";
}

// ---- riders -----------------------------------------------------------------------------

TEST_F(Transports, ARiderSeatedThroughTheBodyLeavesARestingVehicleAtRest) {
  struct Case {
    const char* name;
    Vector3 at;
  } cases[] = {{"Tank", {0, 0.2f, 0}}, {"Sedan", {40, 0.2f, 0}}, {"Boat", {400, -7, 0}}};
  for (const Case& c : cases) {
    auto* v = Spawn<ShTransport>(c.name, c.at);
    Drive(2);  // settled on the ground or afloat
    const Vector3 rest = v->GetPosition();
    ShPlayer* rider = Human(std::string("rider") + c.name, 3, rest);
    // Goes through the player's own Mount, unlike Driver(), which fills the seat alone. The
    // rider's body is therefore part of the physics, and must not push the vehicle it sits in.
    rider->Mount(v, 0);
    Drive(3);
    // A boat still bobs up and down (over a metre at times); nothing may
    // carry it away or sink it.
    const Vector3 speed = v->positionRB->velocity();
    EXPECT_LT(Vector3(speed.x, 0, speed.z).Magnitude(), 0.5f) << c.name;
    const Vector3 moved = v->GetPosition() - rest;
    EXPECT_LT(Vector3(moved.x, 0, moved.z).Magnitude(), 0.5f) << c.name;
    EXPECT_LT(std::abs(moved.y), 2.5f) << c.name;
    // The rider has to stay with the vehicle; 5 m allows for seats away from its centre.
    EXPECT_LT((rider->GetPosition() - v->GetPosition()).Magnitude(), 5) << c.name;
  }
}

// ---- aircraft ---------------------------------------------------------------------------

TEST_F(Transports, HelicopterVerticalAccelerationsByMode) {
  struct Case {
    uint8_t mode;
    float acceleration;
  };
  const float g = -9.81f;
  // The collective lifts with 8.81, which is 1 short of gravity, so a hands-off helicopter sinks
  // at 1 m/s². Positive lifts a quarter more: 11.01 - 9.81 = 1.20 upward. Negative lifts half:
  // 4.41 - 9.81 = -5.41.
  const Case cases[] = {{MoveMode::Normal, -1},
                        {MoveMode::Positive, -1.25f - 0.25f * g},
                        {MoveMode::Negative, 0.5f * (-1 - g) + g}};
  float x = 0;
  for (const Case& c : cases) {
    auto* helo = Spawn<ShHelo>("Helicopter", {x, 100, 0}, Quaternion::Identity(), 0);
    x += 30;
    EXPECT_FLOAT_EQ(helo->collectiveStrength, 8.81f);
    ShPlayer* pilot = Driver(helo);
    const float v0 = helo->positionRB->velocity().y;
    // Over one second the change in vertical speed equals the acceleration. Drag was set to 0 at
    // the spawn so that it does not flatten the result.
    Drive(1, [&] {
      pilot->input = {};
      pilot->mode = c.mode;
    });
    EXPECT_NEAR(helo->positionRB->velocity().y - v0, c.acceleration, 0.1f) << int(c.mode);
    EXPECT_GT(helo->MainT()->up().y, 0.999f);
  }
}

TEST(AircraftFlight, LiftThrustAndPilotInputs) {
  EXPECT_FLOAT_EQ(ShFixedWing::Lift({0, 1, 0}, {0, 0, 30}, 1, 10), 0);    // flow along the wing
  EXPECT_FLOAT_EQ(ShFixedWing::Lift({0, 1, 0}, {0, 0, 0}, 0, 10), 0);     // standstill
  EXPECT_FLOAT_EQ(ShFixedWing::Lift({0, 1, 0}, {0, -1, 1}, 1, 10), -10);  // sinking: pushes up
  // Below full lift the share grows with the flow's angle: half at 0.075.
  const float b = 0.075f, along = std::sqrt(1 - b * b);
  // The flow is multiplied by 40 and the lift stays the same, so the flow's direction counts and
  // not its length. The third argument scales the result: 0.5 of it at half share gives 10 × 0.5 ×
  // 0.5 = 2.5.
  EXPECT_NEAR(ShFixedWing::Lift({0, 1, 0}, Vector3{0, -b, along} * 40, 1, 10), -5, 1e-4f);
  EXPECT_NEAR(ShFixedWing::Lift({0, 1, 0}, {0, b, along}, 0.5f, 10), 2.5f, 1e-4f);
  // Zoom mode cuts the thrust altogether, and Negative mode gives half of it backwards.
  EXPECT_FLOAT_EQ(ShAirplane::Thrust(8, MoveMode::Zoom), 0);
  EXPECT_FLOAT_EQ(ShAirplane::Thrust(8, MoveMode::Negative), -4);

  // A target straight behind: full bank toward its side and nose up.
  const Vector3 behind = SvAircraft::PilotInput({1, 0, -10}, 0, 0);
  // In this input z is the bank, negative toward the right where the target lies. The negative x
  // below is the nose going up.
  EXPECT_FLOAT_EQ(behind.z, -1);
  EXPECT_FLOAT_EQ(behind.y, 1);
  EXPECT_LT(behind.x, 0);
  const Vector3 ahead = SvAircraft::PilotInput({0, 0, 10}, 0, 0);
  EXPECT_FLOAT_EQ(ahead.z, 0);
  EXPECT_FLOAT_EQ(ahead.x, 0);
}

// A contact of the other collider with one of the vehicle's own.
engine::Collision Contact(engine::Collider* own, engine::Collider* other, Vector3 at) {
  // The pair of colliders is written both on the collision and on its single contact point, so a
  // handler may read either.
  engine::Collision c;
  c.collider = other;
  c.thisCollider = own;
  engine::ContactPoint p;
  p.point = at;
  p.thisCollider = own;
  p.otherCollider = other;
  c.contacts.push_back(p);
  return c;
}

TEST_F(Transports, ARotorHurtsWhatItTouchesOnlyWhilePiloted) {
  auto* helo = Spawn<ShHelo>("Helicopter", {0, 50, 0}, Quaternion::Identity(), 0);
  // Kept hanging in place, because the contacts are handed over by hand and nothing should move
  // between them.
  helo->positionRB->SetKinematic(true);
  ASSERT_NE(helo->rotorCollider, nullptr);
  ShPlayer* bob = Human("bob", 4, {0, 52, 3});
  auto* body = bob->gameObject()->AddComponent<engine::BoxCollider>();
  auto* sv = static_cast<SvHelo*>(helo->svTransport);
  auto* hurt = static_cast<test::FakeServerPlayer*>(bob->svEntity);
  sv->OnContact(Contact(helo->rotorCollider, body, {0, 52, 2}));
  EXPECT_TRUE(hurt->damage.empty()) << "no pilot";
  Driver(helo);
  std::vector<engine::Collider*> colliders;
  helo->gameObject()->GetComponentsInChildren<engine::Collider>(colliders);
  engine::Collider* hull = nullptr;
  for (auto* c : colliders)
    if (c != helo->rotorCollider) hull = c;
  ASSERT_NE(hull, nullptr);
  sv->OnContact(Contact(hull, body, {0, 51, 1}));
  EXPECT_TRUE(hurt->damage.empty()) << "the hull is no rotor";
  // The same contact that did nothing without a pilot now hurts once, by a quarter of maxStat.
  sv->OnContact(Contact(helo->rotorCollider, body, {0, 52, 2}));
  ASSERT_EQ(hurt->damage.size(), 1u);
  EXPECT_EQ(hurt->damage[0].first, DamageIndex::Collision);
  EXPECT_FLOAT_EQ(hurt->damage[0].second, helo->maxStat / 4);
}

TEST_F(Transports, AParachuteEndsAtATouchButNotAtABullets) {
  // Spawned with its rider at once: one without a rider goes at the next frame.
  std::shared_ptr<const Template> t;
  for (const auto& e : lib.entries())
    if (e.value->name() == "Parachute") t = e.value;
  ASSERT_NE(t, nullptr);
  engine::GameObject* o = TemplateLibrary::Instantiate(t, scene, TemplateRole::Server, Exterior(),
                                                       {0, 80, 0}, Quaternion::Identity());
  // The same order as in Spawn(), but without its closing frame, so that the rider is seated
  // before a frame can pass.
  o->SetActive(false);
  auto* chute = o->GetComponent<ShTransport>();
  chute->index = Util::GetPrefabIndex("Parachute");
  chute->LinkHalves();
  Add(chute);
  chute->Spawn({0, 80, 0}, Quaternion::Identity(), Exterior());
  // Held in the air, so that the two contacts made by hand are the only touches it gets.
  chute->positionRB->SetKinematic(true);
  Driver(chute);
  Advance(0);
  engine::Collider* own = chute->gameObject()->GetComponentInChildren<engine::Collider>();
  engine::GameObject* bullet = scene.CreateObject("Bullet", Exterior());
  // The layer is what marks this box as a bullet; the roof below has the same kind of collider
  // without that layer.
  bullet->SetLayer(LayerIndex::bullet);
  auto* shot = bullet->AddComponent<engine::BoxCollider>();
  engine::GameObject* roof = scene.CreateObject("Roof", Exterior());
  auto* hit = roof->AddComponent<engine::BoxCollider>();
  // Kept apart from the parachute, which is expected to be gone when the last lookup is made.
  const std::int32_t id = chute->ID;
  chute->svTransport->OnContact(Contact(own, shot, {0, 80, 0}));
  Advance(0.02);
  EXPECT_NE(EntityCollections::FindByID(id), nullptr);
  chute->svTransport->OnContact(Contact(own, hit, {0, 80, 0}));
  Advance(0.02);
  EXPECT_EQ(EntityCollections::FindByID(id), nullptr);
}

TEST_F(Transports, TheLandingGearComesOutNearTheGroundAndGoesInAloftKeepingTheMotion) {
  auto* plane = Spawn<ShAirplane>("Airplane", {0, 120, 0}, Quaternion::Identity(), 0);
  ASSERT_NE(plane->wheelsParent, nullptr);
  const Vector3 v{0, 0, 30};
  // Flying at 30 m/s with gravity off, so a change of speed could only come from the gear folding
  // away or from the plane's own flight forces. Half a metre per second is allowed.
  plane->positionRB->SetVelocity(v);
  plane->positionRB->SetUseGravity(false);
  Drive(0.5f);
  EXPECT_FALSE(plane->wheelsParent->activeSelf()) << "aloft";
  EXPECT_NEAR((plane->positionRB->velocity() - v).Magnitude(), 0, 0.5f);
  plane->positionRB->SetVelocity({});
  // Stopped and moved to 3 m above the ground, near enough for the gear to come out again.
  plane->SetTransform({0, 3, 0}, Quaternion::Identity(), true);
  Drive(0.5f);
  EXPECT_TRUE(plane->wheelsParent->activeSelf()) << "over the ground";
}

TEST_F(Transports, AComputerPilotedAeroplaneClimbsUnlessItDivesAtThreeQuartersOfItsTopSpeed) {
  auto* plane = Spawn<ShAirplane>("Airplane", {0, 120, 0}, Quaternion::Identity(), 0);
  plane->positionRB->SetKinematic(true);
  auto* p = Add(Make<ShPlayer, YieldingDriverSv>("Player", Exterior(), plane->GetPosition()));
  plane->Mounted(p, 0);
  auto* pilot = static_cast<YieldingDriverSv*>(p->svEntity);
  const float top = plane->maxSpeed;
  ASSERT_GT(top, 0);
  struct Case {
    // A negative value puts the point above the plane, since MoveTo is given the height less this
    // number.
    float below;  // how far below the plane the next point is
    float speed;  // share of the top speed
    uint8_t mode;
  } cases[] = {
      {-10, 0.9f, MoveMode::Positive},  // above: climb
      {10, 0.5f, MoveMode::Positive},   // below but slow: still under power
      {10, 0.74f, MoveMode::Positive},
      {10, 0.75f, MoveMode::Normal},  // below at three quarters: glide down
  };
  for (const Case& c : cases) {
    pilot->modes.clear();
    // The speed is written by hand and the body is kinematic, so the share of top speed is exact.
    // 0.74 still calls for power and 0.75 no longer does.
    plane->forwardVelocity = c.speed * top;
    plane->svTransport->MoveTo(plane->GetPosition() + Vector3{0, -c.below, 100});
    ASSERT_FALSE(pilot->modes.empty());
    // The first mode asked for is the one compared, which is why the list is emptied for each
    // case.
    EXPECT_EQ(pilot->modes.front(), c.mode) << c.below << " " << c.speed;
  }
}

TEST_F(Transports, TheActivationEndsWithTheStateAndForAnEmergencyVehicleTheSiren) {
  using namespace msg::cl;
  auto* car = Spawn("Sedan", {0, 0.2f, 0});
  car->state = EntityState::Locked;
  const auto carRecords =
      test::ReadRecords<EntityID, EntityActivation, MountableActivation, PhysicalActivation,
                        MovableActivation, TransportActivation>(
          test::ActivationBytes(*car->svTransport));
  // Index 5 is the transport's own record, the last in the list. The record types must be named in
  // the order they were written, or the bytes would be read as the wrong fields.
  EXPECT_EQ(std::get<5>(carRecords).state, static_cast<std::uint8_t>(EntityState::Locked));

  auto* police = Spawn<ShEmergencyVehicle>("PoliceCar", {20, 0.2f, 0});
  ASSERT_TRUE(police->svEmergencyVehicle->SvSetSiren(true));
  const auto policeRecords =
      test::ReadRecords<EntityID, EntityActivation, MountableActivation, PhysicalActivation,
                        MovableActivation, TransportActivation, EmergencyVehicleActivation>(
          test::ActivationBytes(*police->svTransport));
  EXPECT_EQ(std::get<5>(policeRecords).state, static_cast<std::uint8_t>(police->state));
  // The siren follows the transport's record, so a reader that stops after the state still reads a
  // plain car's activation correctly.
  EXPECT_TRUE(std::get<6>(policeRecords).siren);
}

// ---- ownership and abandonment -------------------------------------------------------------

TEST_F(Transports, OwningMovesTheTransportOutOfThePreviousOwnersSet) {
  auto* car = Spawn("Sedan", {0, 0.2f, 0});
  ShPlayer* ann = Human("ann", 3);
  ShPlayer* bob = Human("bob", 4);
  car->svTransport->SvSetTransportOwner(ann);
  // Bob takes over while ann still owns the car; the change itself has to take it out of her set.
  // It also leaves the car locked, open to bob and closed to ann.
  car->svTransport->SvSetTransportOwner(bob);
  EXPECT_FALSE(ann->ownedTransports.contains(car));
  EXPECT_TRUE(bob->ownedTransports.contains(car));
  EXPECT_EQ(car->state, EntityState::Locked);
  EXPECT_FALSE(car->IsAccessible(ann, true));
  EXPECT_TRUE(car->IsAccessible(bob, true));
  // Without an owner the car is unlocked.
  car->svTransport->SvSetTransportOwner(nullptr);
  EXPECT_EQ(car->state, EntityState::Unlocked);
  car->Destroy();
  EXPECT_FALSE(bob->ownedTransports.contains(car));
}

TEST_F(Transports, AbandonedTransportsAreRespawnedAfter240SecondsOnlyAwayFromTheirStart) {
  auto* near = Spawn("Sedan", {0, 0.2f, 0});
  auto* far = Spawn("Sedan", {100, 0.2f, 0});
  // Forty metres from its start counts as away, while the 20 m of the other car does not.
  far->SetTransform({100, 0.2f, 40}, Quaternion::Identity(), true);
  near->SetTransform({0, 0.2f, 20}, Quaternion::Identity(), true);
  auto respawns = [&](ShEntity* e) {
    int n = 0;
    for (const auto& ev : events.Of(GameSourceEvent::MovableRespawn))
      if (ev.args[0] == "#" + std::to_string(e->ID)) ++n;
    return n;
  };
  // Exactly 240 s is not yet enough; the next 9 s leave room for the check that sends the far car
  // back, once.
  for (int i = 0; i < 80; ++i) Advance(3);  // 240 s
  EXPECT_EQ(respawns(far), 0);
  for (int i = 0; i < 3; ++i) Advance(3);
  EXPECT_EQ(respawns(far), 1);
  EXPECT_EQ(respawns(near), 0);
}

TEST_F(Transports, ADriverAppearingResetsTheAbandonmentTimer) {
  auto* car = Spawn("Sedan", {0, 0.2f, 0});
  car->SetTransform({0, 0.2f, 50}, Quaternion::Identity(), true);
  // 180 s alone, 3 s with a driver and then 210 s alone are 393 s in all. A timer that was not
  // reset would have passed 240 long before the end.
  for (int i = 0; i < 60; ++i) Advance(3);
  Driver(car);
  Advance(3);
  car->Dismounted(0);
  for (int i = 0; i < 70; ++i) Advance(3);  // 210 s since it was left again
  EXPECT_TRUE(events.Of(GameSourceEvent::MovableRespawn).empty());
}

TEST_F(Transports, UnderwaterTransportsOtherThanBoatsTakeAQuarterOfTheirHealthEveryTwoSeconds) {
  auto* car = Spawn("Sedan", {400, -20, 0});
  auto* boat = Spawn("Boat", {440, -20, 0});
  // Kinematic, so neither sinks nor floats away from its depth during the two seconds.
  for (auto* t : {car, boat}) t->positionRB->SetKinematic(true);
  Advance(2.01);
  const auto damage = events.Of(GameSourceEvent::MovableDamage);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].args[0], "#" + std::to_string(car->ID));
  // The damage is a quarter of the car's health; the boat at the same depth raised no event at
  // all.
  EXPECT_FLOAT_EQ(car->svTransport->hazardDamage, 50);  // 200 / 4
}

TEST_F(Transports, ACarOnItsRoofTakesHazardDamageAndOneOnItsWheelsNone) {
  auto* upright = Spawn("Sedan", {0, 0.2f, 0});
  // Upside down, and high enough to start clear of the ground before it drops onto its roof.
  auto* roof = Spawn("Sedan", {30, 1.5f, 0}, Quaternion::Euler(0, 0, 180));
  Drive(6.1f);
  auto damaged = [&](ShEntity* e) {
    int n = 0;
    for (const auto& ev : events.Of(GameSourceEvent::MovableDamage))
      if (ev.args[0] == "#" + std::to_string(e->ID)) ++n;
    return n;
  };
  EXPECT_EQ(damaged(upright), 0);
  // At least two rather than an exact count, as the car needs some time to come to rest on its
  // roof.
  EXPECT_GE(damaged(roof), 2);
}

TEST_F(Transports, AFixedTransportDisappearsSilentlyUntilItIsTwentyOneSecondsOld) {
  auto* car = Spawn("Sedan", {0, 0.2f, 0});
  // Someone has to be near and connected for the explosion packet to be seen; bob is 4 m away on
  // peer 2.
  Human("bob", 2, {4, 0, 0});
  Advance(0.02);
  auto explosions = [&] {
    int n = 0;
    for (const auto& p : core->host.To(2))
      n += static_cast<ClPacket>(p.bytes.at(0)) == ClPacket::Explode;
    return n;
  };
  Advance(19.5);  // about 20 s old
  car->svTransport->Disappear();
  EXPECT_EQ(explosions(), 0);
  // Brings the car just past 21 s, and the same call now sends one Explode.
  Advance(1.5);
  car->svTransport->Disappear();
  EXPECT_EQ(explosions(), 1);
}

// ---- computer driving -------------------------------------------------------------------------

TEST(ComputerDriving, DriveInputTable) {
  struct Case {
    const char* name;
    Vector3 toPoint;
    std::optional<float> blockedAt;
    float throttle, steering;
  };
  // limit 20, standing, maxSteeringAngle 40.
  const Case cases[] = {
      {"ahead", {0, 0, 50}, {}, 1, 0},
      {"exactly to the side: reverse, full lock", {10, 0, 0}, {}, -1, 1},
      {"behind to the left", {-3, 0, -10}, {}, -1, -1},
      {"obstacle at 5 m", {0, 0, 50}, 5.0f, 0, 0},
      {"obstacle at 0 m", {0, 0, 50}, 0.0f, -1, 0},
      {"on the point", {0, 0, 0}, {}, 1, 0},
  };
  for (const Case& c : cases) {
    // The car faces z with a limit of 20 and stands still. A point level with it or behind it
    // makes it reverse, steering the opposite way. An obstacle at 5 m asks for a speed of 0, which
    // a standing car already has, so the throttle is 0; at 0 m it backs off.
    const Vector3 in = SvTransport::DriveInput({0, 0, 1}, c.toPoint, 20, 0, 40, c.blockedAt);
    EXPECT_FLOAT_EQ(in.x, c.throttle) << c.name;
    EXPECT_FLOAT_EQ(in.z, c.steering) << c.name;
  }
  // At 0 m the target is -0.2 of the limit: a car reversing at 4 m/s holds.
  EXPECT_FLOAT_EQ(SvTransport::DriveInput({0, 0, 1}, {0, 0, 50}, -20, -4, 40, 0.0f).x, 0);
  // 30 degrees right: steer right (negative), at most full.
  EXPECT_FLOAT_EQ(SvTransport::DriveInput({0, 0, 1}, {5, 0, 8.66f}, 20, 0, 40, {}).z, -1);
}

TEST_F(Transports, AComputerDriverReachesItsNextWaypointAndStopsForAnObstacle) {
  auto* car = Spawn<ShWheeled>("Sedan", {0, 0.2f, 0});
  ShPlayer* driver = Driver(car, false);
  DriverSv* sv = Route(driver);
  // The first point lies before the wall and the second behind it, so the car has to pass one and
  // can never reach the other.
  sv->route = {{0, 0, 40}, {0, 0, 200}};
  engine::GameObject* wall = scene.CreateObject("Wall", Exterior());
  // The wall is given the physical layer and stands from the ground to 3 m, across the height at
  // which the driver looks ahead.
  wall->SetLayer(LayerIndex::physical);
  wall->transform()->SetPosition({0, 1.5f, 90});
  wall->AddComponent<engine::BoxCollider>()->size = {8, 3, 1};
  Drive(1);
  Drive(25, [&] { car->svTransport->MoveLookWaypointPath(); });
  EXPECT_EQ(sv->reached, 1);
  // The wall is 1 deep and centred at 90, so its near face is at 89.5. The car's front is its
  // position plus the centre of its bounds plus half their length.
  const float gap = 89.5f - (car->GetPosition().z + car->bounds.center.z + car->bounds.size.z / 2);
  EXPECT_GT(gap, 2);
  // It must stop short of the wall but not far off: between 2 and 9 m, and standing almost still
  // by the end.
  EXPECT_LT(gap, 9);
  EXPECT_LT(std::abs(car->forwardVelocity), 0.5f);
  EXPECT_TRUE(events.Of(GameSourceEvent::MovableDamage).empty());  // never touched it
}

}  // namespace
}  // namespace qw
