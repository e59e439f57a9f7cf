/*
 * Checks the rules of a player entity, from stances, walking and mounting to injuries, crimes and
 * death, inside a small fake server world. The fixture lays a floor, and its helpers build a
 * player or a car, register it and advance the clock by zero so that it is started before a test
 * touches it. A test then either calls a player method directly, to see one rule alone, or runs
 * fixed physics steps, to see it together with contacts and drag. The game-started and server
 * flags are static and outlive a test, so code that changes them must restore them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvPhysical.h"
#include "foundation/messages/ToClient.h"
#include "tests/support/EntityFakes.h"

namespace qw {
namespace {

using engine::Vector3;
using S = StanceIndex;

// The expected numbers in the stance, walking and speed tests are worked out from these template
// values and the maxSpeed of 10, so changing one means recomputing those tables.
constexpr float kHeight = 3.6f;  // the human capsule's stand height
constexpr float kRadius = 0.5f;
constexpr Vector3 kView{0, 3.3f, 0};

// A transport with seats, for mounting.
class Car : public ShMovable {
 public:
  bool IsTransport() const override { return true; }
};

// Shared world for the tests that need live entities. The flat floor gives them a known ground
// height of y = 0.
class Players : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    ServerWorldFixture::SetUp();
    // The flag is static, so TearDown clears it again; otherwise it would leak into whichever test
    // runs next in the same process.
    ShManager::gameStarted = true;
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    // The box is 1 high and centred at -0.5, so its top face lies exactly at y = 0.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  // A player body as the templates build it: capsule, rigid body, the view
  // with its head collider and the eyes.
  ShPlayer* Body(Vector3 at, bool human = true, const std::string& name = "ann") {
    // Pairs the shared player with a fake server half, which is what svEntity points to when a
    // test needs a network peer.
    ShPlayer* p = Make<ShPlayer, test::FakeServerPlayer>("Player", Exterior(), at);
    auto* capsule = p->gameObject()->AddComponent<engine::CapsuleCollider>();
    capsule->height = kHeight;
    capsule->radius = kRadius;
    // Centring the capsule at half its height puts its bottom at the object's origin, so a
    // player's position is the position of the feet.
    capsule->center = {0, kHeight / 2, 0};
    auto* rb = p->gameObject()->AddComponent<engine::Rigidbody>();
    // Without this, contacts could tip the upright capsule over.
    rb->SetFreezeRotation(true);
    engine::GameObject* view = scene.CreateObject("RotationT", p->MainT());
    view->transform()->SetLocalPosition(kView);
    view->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    scene.CreateObject("OriginT", view->transform());
    // These paths have to match the names and nesting of the child objects created just above.
    // They are filled in, like the other template values, before Add hands the player over.
    p->rotationTPath = "RotationT";
    p->originTPath = "RotationT/OriginT";
    p->maxSpeed = 10;
    p->isHuman = human;
    p->username = name;
    Add(p);
    Advance(0);  // started, so the next fixed steps reach it
    return p;
  }
  Car* MakeCar(Vector3 at) {
    Car* car = Make<Car, SvMovable>("Car", Exterior(), at);
    car->gameObject()->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
    car->gameObject()->AddComponent<engine::Rigidbody>()->SetMass(1000);
    // Seat 0 is front left, seat 1 rear right and seat 2 rear left, with the car facing +z. The
    // dismount and nearest-seat tests rely on this layout.
    for (int i = 0; i < 3; ++i) {
      engine::GameObject* s = scene.CreateObject("Seat" + std::to_string(i), car->MainT());
      s->transform()->SetLocalPosition({i == 1 ? 0.5f : -0.5f, 0.5f, i == 0 ? 0.5f : -0.5f});
      Seat seat;
      // The seat finds its transform by name, so this string must equal the name of the child
      // object made above.
      seat.seatPosition = "Seat" + std::to_string(i);
      seat.stanceIndex = S::SitMovable;
      car->seats.push_back(seat);
    }
    Add(car);
    Advance(0);
    return car;
  }
  void Step(int steps = 1) {
    // Advances one physics step at a time, so the per-step logic runs between steps as it would in
    // play, instead of being given one long interval.
    for (int i = 0; i < steps; ++i) Advance(ShManager::kPhysicsStep);
  }
};

// ---- stance table ----------------------------------------------------------------

struct Row {
  // One expected line of the stance table. The size is compared with capsuleHeight, and input is
  // the factor the stance puts on walking speed: 0.6 for a human crouch turns a limit of 10 into
  // 6.
  S index;
  Vector3 offset;
  float size, input;
  bool setable, ragdoll, fixedForward;
};

// Compares only the stances listed in rows, so a caller may leave some out, as the mob test does.
// The checks are non-fatal and carry the stance number, so one run reports every differing field.
void ExpectRows(const std::array<StanceType, ShPlayer::kStanceCount>& table,
                const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    // The table is addressed by the enum's value, and the check of t.index below proves that each
    // entry sits in its own slot.
    const StanceType& t = table[static_cast<size_t>(r.index)];
    SCOPED_TRACE(static_cast<int>(r.index));
    EXPECT_EQ(t.index, r.index);
    EXPECT_FLOAT_EQ(t.offset.x, r.offset.x);
    EXPECT_FLOAT_EQ(t.offset.y, r.offset.y);
    EXPECT_FLOAT_EQ(t.offset.z, r.offset.z);
    EXPECT_FLOAT_EQ(t.capsuleHeight, r.size);
    EXPECT_FLOAT_EQ(t.input, r.input);
    EXPECT_EQ(t.setable, r.setable);
    EXPECT_EQ(t.ragdoll, r.ragdoll);
    EXPECT_EQ(t.fixedForward, r.fixedForward);
  }
}

TEST(PlayerBody, HumanStanceTable) {
  // View offsets shared by several rows: c when crouching, p when seated and z for the stances
  // that are down, where the view drops to the origin.
  const Vector3 c{0, 2.695f, 0}, p{0, 1.8f, 0}, z{};
  ExpectRows(ShPlayer::BuildStances(CharacterType::Human, kView, kHeight, kRadius),
             {{S::Stand, kView, kHeight, 1, true, false, false},
              {S::Crouch, c, 3, 0.6f, true, false, false},
              {S::SitMovable, p, 2.4f, 1, false, false, false},
              {S::SitFixed, p, 2.4f, 1, false, false, true},
              {S::SitMotorcycle, p, 2.4f, 1, false, false, true},
              {S::SitKart, p, 2.4f, 1, false, false, true},
              {S::Parachute, kView, kHeight, 1, false, false, true},
              {S::Gunner, kView, kHeight, 1, false, false, true},
              {S::Sleep, kView, kHeight, 1, false, false, true},
              {S::KnockedDown, z, 1, 0, false, true, false},
              {S::Recovering, kView, kHeight, 0, false, false, false},
              {S::KnockedOut, z, 1, 0, false, true, false},
              {S::Dead, z, 1, 0, false, true, false},
              {S::StandStill, kView, kHeight, 1, false, false, false},
              {S::CrouchStill, c, 3, 1, false, false, false},
              {S::StandFixed, kView, kHeight, 1, false, false, true},
              {S::CrouchFixed, c, 3, 1, false, false, true}});
}

TEST(PlayerBody, MobStanceTable) {
  // The crouched offset c lowers the view and also pulls it back from 0.8 to 0.63. A mob's crouch
  // has an input factor of 0, so unlike a human it cannot walk while crouched.
  const Vector3 s{0, 1.2f, 0.8f}, c{0, 1, 0.63f}, z{};
  // For a mob the stand size is its capsule's radius.
  ExpectRows(ShPlayer::BuildStances(CharacterType::Mob, s, 0.7f, 0.7f),
             {{S::Stand, s, 0.7f, 1, true, false, false},
              {S::Crouch, c, 0.5f, 0, true, false, false},
              {S::SitMovable, s, 0.7f, 1, false, false, false},
              {S::SitFixed, s, 0.7f, 1, false, false, true},
              {S::KnockedDown, z, 0.5f, 0, false, true, false},
              {S::Dead, z, 0.5f, 0, false, true, false},
              {S::CrouchStill, c, 0.5f, 1, false, false, false}});
}

TEST_F(Players, InitializeTakesTheTableFromTheTemplateAndStancesMoveViewAndCapsule) {
  ShPlayer* p = Body({0, 0, 0});
  EXPECT_EQ(p->stance.index, S::Stand);
  EXPECT_FLOAT_EQ(p->stances[0].capsuleHeight, kHeight);
  // SetStance changes the table entry in use, the capsule and the view together. It also accepts
  // stances whose setable flag is false, such as Dead below, so that flag does not guard this
  // call.
  p->SetStance(S::Crouch);
  EXPECT_FLOAT_EQ(p->capsule->height, 3);
  // Half of the new height of 3, which keeps the feet at the origin when the capsule shrinks.
  EXPECT_FLOAT_EQ(p->capsule->center.y, 1.5f);
  EXPECT_FLOAT_EQ(p->rotationT->localPosition().y, 2.695f);
  EXPECT_TRUE(p->headCollider->enabled());
  EXPECT_FLOAT_EQ(p->capsule->friction, 0);  // up: frictionless
  p->input = {1, 0, 0};
  p->SetStance(S::Dead);
  EXPECT_FALSE(p->headCollider->enabled());
  // A body that is down shrinks to 2 x 0.5 = 1, where the capsule is no taller than it is wide. It
  // also gets normal friction back, so it does not slide about like a walking one.
  EXPECT_FLOAT_EQ(p->capsule->height, 2 * kRadius);
  EXPECT_FLOAT_EQ(p->capsule->friction, engine::Collider::kDefaultFriction);
  EXPECT_EQ(p->input, Vector3{});  // a stance that is down drops the input
  // New input is refused as well while the stance is down, so a late movement command cannot set
  // the body walking.
  p->TrySetInput(1, 0, 0);
  EXPECT_EQ(p->input, Vector3{});
}

// ---- walking force -----------------------------------------------------------------

struct ForceCase {
  const char* name;
  Vector3 input;
  uint8_t mode;
  // Leg injury runs from 0 to 100 and takes away up to half the speed: the factor is 1 - legs /
  // 200, so 50 gives 0.75 and 100 gives 0.5.
  uint8_t legs;  // injury on the legs
  S stance;
  Vector3 velocity;  // relative to the ground
  float limit;       // expected speed limit
  Vector3 force;     // expected, body facing +z (right is +x)
};

TEST_F(Players, WalkingForceForInputsModesAndInjuries) {
  ShPlayer* p = Body({0, 0, 0});
  const ForceCase cases[] = {
      {"forward", {1, 0, 0}, MoveMode::Normal, 0, S::Stand, {}, 10, {0, 0, 120}},
      {"standing still brakes",
       {0, 0, 0},
       MoveMode::Normal,
       0,
       S::Stand,
       {0, 0, 2},
       10,
       {0, 0, -26}},
      {"moving already", {1, 0, 0}, MoveMode::Normal, 0, S::Stand, {0, 0, 2}, 10, {0, 0, 94}},
      {"diagonal is normalised",
       {1, 0, 1},
       MoveMode::Normal,
       0,
       S::Stand,
       {},
       10,
       {-84.852814f, 0, 84.852814f}},
      {"right", {0, 0, -1}, MoveMode::Normal, 0, S::Stand, {}, 10, {120, 0, 0}},
      {"zoom halves", {1, 0, 0}, MoveMode::Zoom, 0, S::Stand, {}, 5, {0, 0, 60}},
      {"slow halves", {1, 0, 0}, MoveMode::Negative, 0, S::Stand, {}, 5, {0, 0, 60}},
      {"sprint", {1, 0, 0}, MoveMode::Positive, 0, S::Stand, {}, 12.5f, {0, 0, 150}},
      {"zoom on broken legs", {1, 0, 0}, MoveMode::Zoom, 100, S::Stand, {}, 2.5f, {0, 0, 30}},
      {"legs at 50", {1, 0, 0}, MoveMode::Normal, 50, S::Stand, {}, 7.5f, {0, 0, 90}},
      {"crouched", {1, 0, 0}, MoveMode::Normal, 0, S::Crouch, {}, 6, {0, 0, 72}},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one player, so injuries, stance and mode are all set anew each round;
    // leftover leg damage would lower the next limit.
    p->ClearInjuries();
    if (c.legs) p->AddInjury(BodyPart::Legs, BodyEffect::Fracture, c.legs);
    p->SetStance(c.stance);
    p->mode = c.mode;
    const float limit = p->WalkSpeedLimit();
    EXPECT_FLOAT_EQ(limit, c.limit);
    // WalkForce is static and works from its arguments alone, so the velocity comes from the table
    // and no physics step is needed.
    const Vector3 f = ShPlayer::WalkForce({0, 0, 1}, {1, 0, 0}, c.input, c.velocity, limit);
    EXPECT_NEAR(f.x, c.force.x, 1e-3f);
    EXPECT_NEAR(f.y, c.force.y, 1e-3f);
    EXPECT_NEAR(f.z, c.force.z, 1e-3f);
  }
}

TEST_F(Players, AWalkingBodyReachesItsSpeedLimitOnTheGround) {
  ShPlayer* p = Body({0, 0.05f, 0});
  // The body starts 5 cm above the floor, and these steps let it settle so that a contact has
  // reported the ground.
  Step(10);
  ASSERT_NE(p->ground, nullptr) << "the capsule's contact with the floor is its ground";
  p->input = {1, 0, 0};
  Step(50);
  // The pull of 12 toward the limit meets the drag of 1: 12/13 of it.
  EXPECT_NEAR(p->positionRB->velocity().z, 10 * 12 / 13.0f, 0.1f);
  EXPECT_FLOAT_EQ(p->speedLimit, 10);
  p->mode = MoveMode::Zoom;
  // Long enough to slow from about 9.23 to the new balance of 5 x 12 / 13, about 4.62.
  Step(50);
  EXPECT_NEAR(p->positionRB->velocity().z, 5 * 12 / 13.0f, 0.1f);
}

TEST_F(Players, AClimbableWallCarriesAPlayerWhoWalksIntoItLookingUp) {
  engine::GameObject* wall = scene.CreateObject("Ladder", Exterior());
  wall->SetTag(std::string(ObjectTag::climbableTag));
  // The wall is 1 thick, so its near face is at z = 1 and it stands from y = 0 to 20, well above
  // the height asked for below.
  wall->transform()->SetPosition({0, 10, 1.5f});
  wall->AddComponent<engine::BoxCollider>()->size = {4, 20, 1};
  ShPlayer* p = Body({0, 0.05f, 0});
  // A negative pitch looks up. The view's pitch is what turns walking into the wall into climbing.
  p->rotationT->SetLocalRotation(engine::Quaternion::Euler(-45, 0, 0));
  p->input = {1, 0, 0};
  Step(25);
  EXPECT_GT(p->GetPosition().y, 3) << "driven up toward 10 x (0.71 + 0.25 x 0.71) m/s";
  // The player must rise along the face at z = 1, not pass through it.
  EXPECT_LT(p->GetPosition().z, 1.01f);
}

TEST_F(Players, AStillBodyOnGroundIsAnchoredButNotInTheStepAfterItsJointWentAway) {
  ShPlayer* p = Body({0, 0.05f, 0});
  Step(10);
  ASSERT_NE(p->joint, nullptr);
  // Spring and break force both scale with mass, so the anchor acts alike on light and heavy
  // bodies.
  EXPECT_FLOAT_EQ(p->joint->spring, 140 * p->positionRB->mass());
  EXPECT_FLOAT_EQ(p->joint->breakForce, 140 * p->positionRB->mass());
  EXPECT_FLOAT_EQ(p->joint->damper, 0.5f);
  // Dropping the joint leaves the destroyedJoint flag set. The next MoveControlled uses that step
  // up by clearing the flag without making a joint, and the one after may anchor again.
  p->DestroyJoint(true);
  // The fallback only has to be some collider, because what matters here is that ground is not
  // null.
  engine::Collider* floor = p->ground ? p->ground.Get() : p->colliders.front();
  // MoveControlled is called by hand here with no physics step to report a contact, so the ground
  // is supplied before each call.
  p->ground = floor;
  p->MoveControlled();
  EXPECT_EQ(p->joint, nullptr) << "no joint in the step right after one was dropped";
  EXPECT_FALSE(p->destroyedJoint);
  p->ground = floor;
  p->MoveControlled();
  EXPECT_NE(p->joint, nullptr);
  p->input = {1, 0, 0};
  p->ground = floor;
  p->MoveControlled();
  EXPECT_EQ(p->joint, nullptr) << "walking drops the anchor";
}

TEST_F(Players, JumpAddsFourteenLessAQuarterOfTheVerticalSpeed) {
  // High above the floor, so no contact disturbs the speed that is set by hand below.
  ShPlayer* p = Body({0, 20, 0});
  Step();
  // The jump adds 14 - vy / 4: from -8 that is -8 + 14 + 2 = 8, and from 4 it is 4 + 14 - 1 = 17.
  // Falling players thus get a stronger push than rising ones.
  for (auto [vy, after] : {std::pair{-8.0f, 8.0f}, std::pair{4.0f, 17.0f}}) {
    p->positionRB->SetVelocity({0, vy, 0});
    p->Jump();
    EXPECT_NEAR(p->positionRB->velocity().y, after, 1e-4f) << vy;
  }
}

// ---- mounting ------------------------------------------------------------------------

TEST_F(Players, DismountingATransportLandsFourMetresToTheSeatsSide) {
  Car* car = MakeCar({0, 1, 0});
  ShPlayer* p = Body({5, 0, 5});
  struct Side {
    uint8_t seat;
    float dx;  // along the seat's right axis (the car faces +z)
  };
  // Seat 1 is at x = 0.5 and lands at 4.5, while seat 2 is at -0.5 and lands at -4.5. Driver's
  // seat 0 is left out. The second round mounts again from where the first one ended.
  for (Side s : {Side{1, 4}, Side{2, -4}}) {
    p->Mount(car, s.seat);
    ASSERT_EQ(p->curMount.Get(), car);
    EXPECT_TRUE(p->IsKinematic());
    // Read before dismounting, as the reference from which the landing point is measured.
    const Vector3 seatAt = car->seats[s.seat].seatPositionT->position();
    p->Dismount();
    EXPECT_NEAR(p->GetPosition().x, seatAt.x + s.dx, 1e-3f) << int{s.seat};
    EXPECT_NEAR(p->GetPosition().z, seatAt.z, 1e-3f);
    EXPECT_NEAR(p->GetPosition().y, 0, 1e-3f) << "dropped onto the ground";
    EXPECT_EQ(car->occupants[s.seat], nullptr);
    EXPECT_FALSE(p->IsKinematic());
  }
}

TEST_F(Players, ABlockedSideLeavesThePlayerAtTheSeat) {
  Car* car = MakeCar({0, 1, 0});
  engine::GameObject* wall = scene.CreateObject("Wall", Exterior());
  // The wall spans x from 2.75 to 3.25 at the seat's z, so it lies between seat 1 at 0.5 and the
  // landing point at 4.5.
  wall->transform()->SetPosition({3, 1.5f, -0.5f});
  wall->AddComponent<engine::BoxCollider>()->size = {0.5f, 3, 3};
  ShPlayer* p = Body({5, 0, 5});
  p->Mount(car, 1);
  const Vector3 seatAt = car->seats[1].seatPositionT->position();
  p->Dismount();
  EXPECT_NEAR(p->GetPosition().x, seatAt.x, 1e-3f);
  EXPECT_NEAR(p->GetPosition().z, seatAt.z, 1e-3f);
}

TEST_F(Players, CollidersAreInvalidForTwoStepsAfterMountingAndDismounting) {
  Car* car = MakeCar({0, 1, 0});
  ShPlayer* p = Body({5, 0, 5});
  // A layer change starts the wait of two steps, and mounting and dismounting both change the
  // layer. The player therefore begins invalid here and becomes so again twice below.
  EXPECT_FALSE(p->ValidCollider()) << "Initialize sets the layer too";
  Step(2);
  EXPECT_TRUE(p->ValidCollider());
  p->Mount(car, 0);
  // Seat 0 is the driver's seat: whoever takes it becomes the car's controller, and leaving it
  // clears that again.
  EXPECT_EQ(car->controller, p);
  EXPECT_EQ(p->MainT()->gameObject()->layer(), ShPlayer::kBodyMountedLayer);
  EXPECT_FALSE(p->ValidCollider());
  Step();
  EXPECT_FALSE(p->ValidCollider());
  Step();
  EXPECT_TRUE(p->ValidCollider());
  p->Dismount();
  EXPECT_EQ(car->controller, nullptr);
  EXPECT_EQ(p->MainT()->gameObject()->layer(), ShPlayer::kBodyLayer);
  EXPECT_FALSE(p->ValidCollider());
  Step(2);
  EXPECT_TRUE(p->ValidCollider());
}

TEST_F(Players, ADriverWhoDiesLeavesTheSeat) {
  Car* car = MakeCar({0, 1, 0});
  ShPlayer* p = Body({5, 0, 5});
  p->Mount(car, 0);
  ASSERT_EQ(car->occupants[0], p);
  // Dying has to free the seat and the controller too, or the car would stay occupied by a dead
  // driver.
  p->ShDie(nullptr);
  EXPECT_FALSE(p->IsMounted());
  EXPECT_EQ(car->occupants[0], nullptr);
  EXPECT_EQ(car->controller, nullptr);
}

TEST_F(Players, AFixedForwardViewTurnsOnlyWithinTheMountsLimit) {
  ShPlayer* p = Body({0, 0, 0});
  p->SetStance(S::SitFixed);
  // The limit applies to the whole angle between the view and straight ahead. The first turn of 50
  // fits and is kept, while the second would go past 60 and stops there.
  p->viewAngleLimit = 60;
  p->Orient(0, 50);
  EXPECT_NEAR(engine::Quaternion::Angle({}, p->rotationT->localRotation()), 50, 0.01f);
  p->Orient(30, 50);
  EXPECT_NEAR(engine::Quaternion::Angle({}, p->rotationT->localRotation()), 60, 0.01f);
}

TEST_F(Players, CanMountPicksTheNearestFreeSeat) {
  Car* car = MakeCar({0, 1, 0});
  ShPlayer* p = Body({5, 0, -5});  // behind, to the right: seat 1 is nearest
  int seat = -1;
  ASSERT_TRUE(p->CanMount(*car, false, true, seat));
  EXPECT_EQ(seat, 1);
  // Occupants are written directly, without mounting, so the player stays put and the distances do
  // not change. With seat 1 taken, seat 2 is nearer than the front seat 0.
  car->occupants[1] = p;
  ASSERT_TRUE(p->CanMount(*car, false, true, seat));
  EXPECT_EQ(seat, 2);
  car->occupants[0] = car->occupants[2] = p;
  EXPECT_FALSE(p->CanMount(*car, false, true, seat));
  car->occupants = {nullptr, nullptr, nullptr};
  // All seats are free again, so the refusal can only come from the stance. The seat argument is
  // then set to 0 and does not keep the earlier 2, so callers must look at the return value first.
  p->SetStance(S::KnockedOut);
  EXPECT_FALSE(p->CanMount(*car, false, true, seat));
  EXPECT_EQ(seat, 0);
}

// ---- injuries ------------------------------------------------------------------------

TEST_F(Players, InjuryTotalsPerPartStopAtAHundred) {
  ShPlayer* p = Body({0, 0, 0});
  p->AddInjury(BodyPart::Arms, BodyEffect::Pain, 80);
  p->AddInjury(BodyPart::Arms, BodyEffect::Bloodloss, 80);
  p->AddInjury(BodyPart::Head, BodyEffect::Pain, 7);
  // 80 + 80 is capped at 100.
  EXPECT_FLOAT_EQ(p->injuryAmount[static_cast<size_t>(BodyPart::Arms)], 100);
  EXPECT_FLOAT_EQ(p->injuryAmount[static_cast<size_t>(BodyPart::Head)], 7);
  EXPECT_FLOAT_EQ(p->injuryAmount[static_cast<size_t>(BodyPart::Legs)], 0);
  p->RemoveInjury(5);  // outside the list: ignored
  p->RemoveInjury(0);
  // The total is summed afresh from the remaining injuries. Subtracting 80 from the capped 100
  // would wrongly give 20.
  EXPECT_FLOAT_EQ(p->injuryAmount[static_cast<size_t>(BodyPart::Arms)], 80);
}

TEST_F(Players, InjuriesHealEveryFiveSecondsAndSpentOnesAreRemovedAndTold) {
  ShPlayer* p = Body({0, 0, 0}, true);
  static_cast<test::FakeServerPlayer*>(p->svEntity)->peer = 3;
  // With packets held back, the removal message checked below would not show up in the host's sent
  // list.
  p->svEntity->holdPackets = false;  // past joining
  p->AddInjury(BodyPart::Chest, BodyEffect::Fracture, 40);
  p->AddInjury(BodyPart::Legs, BodyEffect::Temporary, 30);
  p->AddInjury(BodyPart::Head, BodyEffect::Pain, 5);
  p->Spawn({0, 0, 0}, {}, Exterior());  // alive: the injuries stay
  // Drops whatever spawning sent, so the later count sees only the message about healing.
  core->host.sent.clear();
  EXPECT_EQ(p->injuries[1].amount, 30);
  Advance(0);  // the first healing step comes one frame after spawning
  ASSERT_EQ(p->injuries.size(), 3u);
  // A healing step takes 20 from a Temporary injury and 2 from Pain, and leaves a Fracture alone.
  EXPECT_EQ(p->injuries[1].amount, 10);
  EXPECT_EQ(p->injuries[2].amount, 3);
  Advance(4.9);
  // Only 4.9 s have passed since the first step; the further 0.2 s carries the clock over the
  // five-second mark.
  EXPECT_EQ(p->injuries[1].amount, 10);
  Advance(0.2);
  // 10 - 20 would wrap a byte to 246; it is spent and goes.
  ASSERT_EQ(p->injuries.size(), 2u);
  EXPECT_EQ(p->injuries[0], Injury(BodyPart::Chest, BodyEffect::Fracture, 40));
  // The head injury has moved up from index 2 to 1 and healed from 3 to 1.
  EXPECT_EQ(p->injuries[1].amount, 1);
  ASSERT_EQ(core->host.sent.size(), 1u);
  EXPECT_EQ(core->host.sent[0].peer, 3u);
  auto m = msg::Decode<msg::cl::RemoveInjury>(core->host.sent[0].bytes);
  // The message names the position the injury had in the list when it was removed, so client and
  // server must keep their lists in the same order.
  EXPECT_EQ(m.index, 1);
  EXPECT_FLOAT_EQ(p->injuryAmount[static_cast<size_t>(BodyPart::Legs)], 0);
  Advance(5);
  ASSERT_EQ(p->injuries.size(), 1u);
  EXPECT_EQ(p->injuries[0].amount, 40) << "a fracture never heals by itself";
}

TEST_F(Players, AClientKeepsASpentInjuryUntilTheServerRemovesIt) {
  ShPlayer* p = Body({0, 0, 0});
  p->AddInjury(BodyPart::Arms, BodyEffect::Temporary, 10);
  // Acts as a client for just this call. The flag is restored before the checks, so a failing
  // ASSERT cannot leave it false for later tests.
  ShManager::isServer = false;
  p->HealInjuries();
  ShManager::isServer = true;
  ASSERT_EQ(p->injuries.size(), 1u);
  EXPECT_EQ(p->injuries[0].amount, 10);
  // The decayed value is already 0, yet the client neither stores it nor shortens its list.
  // Removing early would shift the indices that the server's removal messages refer to.
  EXPECT_EQ(ShPlayer::DecayedAmount(p->injuries[0]), 0);
}

// ---- crimes and the wanted level ------------------------------------------------------

TEST(PlayerRecords, WantedLevelBySumOfAdjustedExpirations) {
  // Each star covers 360 s, rounded up and capped at five: 360 gives 1, 361 gives 2, and 1441
  // gives 5, as does any larger sum here.
  const std::pair<float, int> cases[] = {{0, 0},   {1, 1},    {360, 1},  {361, 2},  {480, 2},
                                         {720, 2}, {1080, 3}, {1440, 4}, {1441, 5}, {99999, 5}};
  for (auto [sum, stars] : cases) EXPECT_EQ(ShPlayer::WantedLevelFor(sum), stars) << sum;
}

TEST_F(Players, WantedLevelWorkedExamples) {
  ShPlayer* p = Body({0, 0, 0});
  ShPlayer* witness = Body({3, 0, 0}, true, "bob");
  EXPECT_EQ(p->wantedLevel, 0);
  p->AddCrime(CrimeIndex::Murder, witness);
  EXPECT_EQ(p->wantedLevel, 2);  // 480 s
  // The level divided by the five possible stars: 2 / 5.
  EXPECT_FLOAT_EQ(p->wantedNormalized, 0.4f);
  // Half of the 480 s sum.
  EXPECT_EQ(p->GetFineAmount(), 240);
  p->AddCrime(CrimeIndex::Murder, witness);
  EXPECT_EQ(p->wantedLevel, 3);  // 960 s
  p->RemoveCrime(7);             // outside the list: ignored
  p->RemoveCrime(1);
  EXPECT_EQ(p->wantedLevel, 2);
  // The remaining murder drops from 480 to 240 s, which falls within the first star.
  p->RemoveWitness(witness);
  EXPECT_EQ(p->wantedLevel, 1) << "a crime that needs a witness counts half without one";
  p->AddCrime(CrimeIndex::Murder, nullptr);
  EXPECT_EQ(p->wantedLevel, 2) << "committed unseen, it counts half too (240 + 240)";
  p->AddCrime(200, witness);  // no such crime: refused
  EXPECT_EQ(p->offenses.size(), 2u);
  p->ClearCrimes();
  EXPECT_EQ(p->wantedLevel, 0);
  EXPECT_TRUE(p->offenses.empty());
}

TEST_F(Players, AWitnessThatIsGoneHalvesTheCrime) {
  ShPlayer* p = Body({0, 0, 0});
  ShPlayer* witness = Body({3, 0, 0}, true, "bob");
  p->AddCrime(CrimeIndex::Murder, witness);
  witness->Destroy();
  // Lets the destruction take effect before the level is worked out again. The crime then counts
  // 240 s instead of 480.
  Advance(0);
  p->UpdateWantedLevel(false);
  EXPECT_EQ(p->wantedLevel, 1);
}

// ---- apartments -------------------------------------------------------------------

// An apartment door entity with its item limit.
class Flat : public ShEntity {
 public:
  int ApartmentLimit() const override { return 40; }
};

TEST_F(Players, ThePlaceItemLimitIsOnlyThatOfTheOwnApartmentCopy) {
  ShPlayer* owner = Body({0, 0, 0}, true, "ann");
  ShPlayer* guest = Body({1, 0, 0}, true, "bob");
  Flat flat;
  auto* copy = static_cast<ApartmentPlace*>(sm->places[1].get());
  // Ownership maps the door entity to the player's own copy of the place, and the limit is read
  // from the door. The guest has no such entry, so standing in the same copy gives 0.
  owner->ownedApartments[&flat] = copy;
  EXPECT_FALSE(owner->InOwnApartment());
  EXPECT_EQ(owner->GetPlaceItemLimit(), 0) << "outside";
  owner->SetParent(Apartment());
  guest->SetParent(Apartment());
  EXPECT_TRUE(owner->InOwnApartment());
  EXPECT_EQ(owner->GetPlaceItemLimit(), 40);
  EXPECT_FALSE(guest->InOwnApartment());
  EXPECT_EQ(guest->GetPlaceItemLimit(), 0) << "in another player's copy";
  // The map is keyed by the address of a local object, so the entry is removed before that object
  // goes out of scope.
  owner->ownedApartments.clear();
}

// ---- life cycle ------------------------------------------------------------------------

TEST_F(Players, ADeadPlayerSpawnsWithoutOffensesAndInjuriesALivingOneKeepsThem) {
  ShPlayer* p = Body({0, 0, 0});
  p->AddCrime(CrimeIndex::Theft, nullptr);
  p->AddInjury(BodyPart::Head, BodyEffect::Fracture, 9);
  // The first spawn finds the player alive and only moves it; the one after ShDie clears the
  // records.
  p->Spawn({10, 0, 0}, {}, Exterior());
  EXPECT_EQ(p->offenses.size(), 1u);
  EXPECT_EQ(p->injuries.size(), 1u);
  p->ShDie(nullptr);
  EXPECT_TRUE(p->IsDead());
  p->Spawn({20, 0, 0}, {}, Exterior());
  EXPECT_FALSE(p->IsDead());
  EXPECT_TRUE(p->offenses.empty());
  EXPECT_TRUE(p->injuries.empty());
  EXPECT_EQ(p->wantedLevel, 0);
}

TEST_F(Players, DeathRaisesPlayerDeathWithTheAttacker) {
  ShPlayer* p = Body({0, 0, 0});
  ShPlayer* killer = Body({3, 0, 0}, false, "");
  // Forgets events raised while the two players were set up, so the count below covers the death
  // alone.
  events.events.clear();
  p->ShDie(killer);
  const auto deaths = events.Of(GameSourceEvent::PlayerDeath);
  ASSERT_EQ(deaths.size(), 1u);
  // The victim comes first and the killer second, both as "#" followed by the entity ID.
  EXPECT_EQ(deaths[0].args, (std::vector<std::string>{"#" + std::to_string(p->ID),
                                                      "#" + std::to_string(killer->ID)}));
  EXPECT_EQ(events.Ids().back(), static_cast<int>(GameSourceEvent::PlayerDeath));
}

TEST_F(Players, RegistriesHoldHumansByAccountAndNPCsApart) {
  ShPlayer* ann = Body({0, 0, 0}, true, "ann");
  ShPlayer* npc = Body({3, 0, 0}, false, "");
  EXPECT_EQ(EntityCollections::Accounts().at("ann"), ann);
  EXPECT_TRUE(EntityCollections::Humans().ContainsKey(ann->ID));
  EXPECT_TRUE(EntityCollections::NPCs().ContainsKey(npc->ID));
  // Players counts humans and NPCs together, while Humans and NPCs hold one kind each.
  EXPECT_EQ(EntityCollections::Players().Count(), 2u);
  EXPECT_EQ(ann->controller, ann);
  EXPECT_EQ(ann->SpecEntity(), ann);
  ann->Destroy();
  npc->Destroy();
  EXPECT_FALSE(EntityCollections::Accounts().contains("ann"));
  EXPECT_FALSE(EntityCollections::Humans().ContainsKey(ann->ID));
  EXPECT_FALSE(EntityCollections::NPCs().ContainsKey(npc->ID));
  EXPECT_EQ(EntityCollections::Players().Count(), 0u);
}

TEST_F(Players, CanDeployOnlyInFreeFall) {
  ShPlayer* onGround = Body({0, 0.05f, 0});
  // At 200 up, this player is still far from the floor after ten steps.
  ShPlayer* falling = Body({10, 200, 0}, false, "");
  Step(10);
  EXPECT_TRUE(onGround->Grounded());
  EXPECT_FALSE(onGround->CanDeploy());
  EXPECT_TRUE(onGround->CanJump());
  EXPECT_FALSE(falling->Grounded());
  EXPECT_TRUE(falling->CanDeploy());
  EXPECT_FALSE(falling->CanJump());
}

TEST_F(Players, APlayersInventoryIsNeverViewed) {
  ShPlayer* p = Body({0, 0, 0});
  ShPlayer* other = Body({1, 0, 0}, true, "bob");
  p->inventoryType = InventoryType::Normal;
  EXPECT_FALSE(p->CanView(other));
  p->inventoryType = InventoryType::Shop;
  EXPECT_FALSE(p->CanView(other));
}

TEST_F(Players, ViewAndBodyFollowTheTemplate) {
  ShPlayer* p = Body({0, 0, 0});
  EXPECT_EQ(p->GetRotationT(), p->rotationT);
  EXPECT_EQ(p->headCollider, p->rotationT->gameObject()->GetComponent<engine::Collider>());
  EXPECT_NEAR(p->Waterline().y, p->GetOrigin().y - 1.9f, 1e-4f);
  p->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  EXPECT_NEAR(p->MainT()->forward().z, 1, 1e-4f) << "SetRotation turns the view, not the body";
  p->SetBody();
  EXPECT_NEAR(p->MainT()->forward().x, 1, 1e-4f) << "the body looks where the view looks";
  // The view must lose its own turn when the body takes it over. If it kept its local 90 degrees,
  // it would end at 180 and face -z.
  EXPECT_NEAR(p->rotationT->forward().x, 1, 1e-4f);
}

TEST_F(Players, IsSlowWhenOverloadedOrTired) {
  ShPlayer* p = Body({0, 0, 0});
  EXPECT_FALSE(p->IsSlow());
  EXPECT_TRUE(p->TryUpdateMode(MoveMode::Positive));
  p->weight = 101;
  EXPECT_TRUE(p->IsSlow());
  p->CorrectMoveMode();
  EXPECT_EQ(p->mode, MoveMode::Negative);
  // Clearing the weight leaves the low stat as the only reason for being slow.
  p->weight = 0;
  p->stats[2] = 0.25f;
  EXPECT_TRUE(p->IsSlow());
  EXPECT_FALSE(p->TryUpdateMode(MoveMode::Normal)) << "Normal becomes Negative while slow";
  EXPECT_EQ(p->mode, MoveMode::Negative);
}

}  // namespace
}  // namespace qw
