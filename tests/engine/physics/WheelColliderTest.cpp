/*
 * Checks the friction curve by itself and then whole cars on wheel colliders: how they rest,
 * drive, steer, brake and lose their ground. The fixture lays a ground slab and builds a car whose
 * four wheels it keeps in an array, and further helpers set the wheels' inputs and step the world.
 * Inputs stay on the wheels until changed, so a test sets them, runs some seconds and then reads
 * speeds, hits and wheel poses. The array holds the wheels of the latest car only, so tests with
 * several cars destroy one before building the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace qw::engine {
namespace {

constexpr float kStep = 0.04f;
// The expected loads and falls are computed from this, so it must agree with the gravity the world
// uses.
constexpr float kGravity = 9.81f;

TEST(WheelFrictionCurveTest, EvaluatesTheCurve) {
  // The values are the slip and height of the peak, the slip and height of the far end, and a
  // stiffness that multiplies the result.
  const WheelFrictionCurve road{2, 1, 4, 1, 0.8f};  // rises to 1, stays there
  const WheelFrictionCurve fading{1, 1, 2, 0.5f, 1};
  // Half way to the peak the curve is already at 0.75 of it, where a straight rise would give 0.5;
  // with stiffness 0.8 that is 0.6. The sign of the slip does not count, and infinite or NaN slip
  // gives the far value. A peak at slip 0 must not divide by zero, and a negative or NaN stiffness
  // counts as 0.
  struct Case {
    const char* name;
    WheelFrictionCurve curve;
    float slip;
    float value;
  } cases[] = {
      {"road at rest", road, 0, 0},
      {"road half way up", road, 1, 0.8f * 0.75f},
      {"road at the extremum", road, 2, 0.8f},
      {"road sliding backward", road, -2, 0.8f},
      {"road between", road, 3, 0.8f},
      {"road far out", road, 50, 0.8f},
      {"fading half way up", fading, 0.5f, 0.75f},
      {"fading at the extremum", fading, 1, 1},
      {"fading half way down", fading, 1.5f, 0.75f},
      {"fading at the asymptote", fading, 2, 0.5f},
      {"fading beyond", fading, -5, 0.5f},
      {"infinite slip", fading, INFINITY, 0.5f},
      {"not a number", fading, NAN, 0.5f},
      {"no rise", {0, 1, 2, 0.5f, 1}, 0, 1},
      {"negative stiffness", {1, 1, 2, 0.5f, -1}, 1, 0},
      {"stiffness not a number", {1, 1, 2, 0.5f, NAN}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.slip), c.value, 1e-5f) << c.name;
}

// A 1200 kg car, 4 m long, on four wheels at its corners, on a 400 m slab
// whose top is at y = 0.
class WheelColliderTest : public ::testing::Test {
 protected:
  static constexpr float kMass = 1200;
  static constexpr float kSpring = 35000;

  void SetUp() override {
    GameObject* ground = scene.CreateObject("ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    groundCollider = ground->AddComponent<BoxCollider>();
    groundCollider->size = {400, 1, 400};
  }

  // Builds the body first and then hangs the wheels on child objects, replacing what the wheels
  // array held before.
  Rigidbody* Car(Vector3 at, float yaw = 0) {
    GameObject* car = scene.CreateObject("car");
    car->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, yaw, 0));
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
    Rigidbody* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(kMass);
    const Vector3 corners[] = {
        {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    // Wheels 0 and 1 are the front pair, at z = +1.3; Drive relies on this order to steer.
    for (int i = 0; i < 4; ++i) {
      GameObject* o = scene.CreateObject("wheel");
      // False keeps the local pose instead of the world pose; the local position is then set from
      // the corner.
      o->transform()->SetParent(car->transform(), false);
      o->transform()->SetLocalPosition(corners[i]);
      WheelCollider* w = o->AddComponent<WheelCollider>();
      w->radius = 0.35f;
      w->suspensionDistance = 0.3f;
      // Spring, damper and target position. Half of the 0.3 m travel makes the target 0.15 m.
      w->suspensionSpring = {kSpring, 4500, 0.5f};
      w->forwardFriction = {2, 1, 4, 1, 0.8f};
      w->sidewaysFriction = {0.5f, 1, 1, 1, 0.8f};
      wheels[i] = w;
    }
    return rb;
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i)
      scene.physics().Step(kStep);
  }
  // Motor and brake act on all four wheels, steering on the front two. Values left out are set to
  // 0, so each call replaces the earlier inputs.
  void Drive(float motor, float steer = 0, float brake = 0) {
    for (int i = 0; i < 4; ++i) {
      wheels[i]->motorTorque = motor;
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? steer : 0;
    }
  }
  static float Speed(Rigidbody* rb) { return rb->velocity().Magnitude(); }
  // Signed along the car's own z axis: negative when it rolls backward.
  static float ForwardSpeed(Rigidbody* rb) {
    return Vector3::Dot(rb->velocity(), rb->transform()->forward());
  }

  Scene scene;
  BoxCollider* groundCollider = nullptr;
  std::array<WheelCollider*, 4> wheels{};
};

TEST_F(WheelColliderTest, SuspensionRestsWhereTheSpringCarriesTheWeight) {
  Rigidbody* car = Car({0, 0.8f, 0});
  Run(4);
  float total = 0;
  for (WheelCollider* w : wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider, groundCollider);
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // Each wheel carries a quarter of the weight: 1200 * 9.81 / 4 = 2943 N.
    EXPECT_NEAR(hit.force, kMass * kGravity / 4, kMass * kGravity / 4 * 0.02f);
    EXPECT_NEAR(hit.forwardSlip, 0, 0.01f);
    EXPECT_NEAR(hit.sidewaysSlip, 0, 0.01f);
    total += hit.force;
    // The travel used is the target's plus what the weight compresses.
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    // The drop from the top of the suspension to the wheel's centre is the travel not used. The
    // rest should be 0.15 + 2943 / 35000, about 0.234 m.
    float compression = w->suspensionDistance - (w->SuspensionTop().y - position.y);
    EXPECT_NEAR(compression, 0.15f + kMass * kGravity / 4 / kSpring, 0.005f);
    EXPECT_NEAR(position.y, 0.35f, 0.005f);  // the tyre stands on the ground
  }
  EXPECT_NEAR(total, kMass * kGravity, kMass * kGravity * 0.01f);
  EXPECT_LT(Speed(car), 0.02f);
}

TEST_F(WheelColliderTest, MotorTorqueDrivesStraightAndGainsSpeed) {
  Rigidbody* car = Car({0, 0.7f, 0});
  Run(2);
  // 300 on each wheel of radius 0.35 pushes with about 3400 N in all, some 2.9 m/s² for the car.
  // The limits below sit under what this gives in 2 s and 3 s.
  Drive(300);
  Run(2);
  float early = ForwardSpeed(car);
  Run(3);
  float late = ForwardSpeed(car);
  EXPECT_GT(early, 3);
  EXPECT_GT(late, early + 5);
  // Straight on: no drift sideways, no turn.
  Vector3 p = car->transform()->position();
  EXPECT_NEAR(p.x, 0, 0.05f);
  EXPECT_GT(p.z, 20);
  EXPECT_NEAR(car->transform()->forward().x, 0, 0.01f);
  // The wheels roll with the ground.
  float rolling = late / 0.35f * 60 / (2 * std::numbers::pi_v<float>);
  // The expected value turns speed into turns a minute through the radius: 10 m/s / 0.35 m is 28.6
  // rad/s, about 273 rpm.
  for (WheelCollider* w : wheels) EXPECT_NEAR(w->rpm(), rolling, rolling * 0.05f);
}

TEST_F(WheelColliderTest, SteeringTurnsTowardTheSignOfTheAngle) {
  struct Case {
    float steer;
    float sign;
  } cases[] = {{20, 1}, {-20, -1}};
  for (const Case& c : cases) {
    Rigidbody* car = Car({c.sign * 50, 0.7f, 0});
    Run(1);
    Drive(200, c.steer);
    Run(4);
    // The angle from +z towards +x. Multiplied by the case's sign it must come out positive for
    // either side, so one limit serves both.
    float yaw = std::atan2(car->transform()->forward().x, car->transform()->forward().z);
    EXPECT_GT(yaw * c.sign, 0.5f) << c.steer;
    EXPECT_GT(ForwardSpeed(car), 2) << c.steer;
    EXPECT_GT(car->transform()->up().y, 0.95f) << c.steer;  // it stays on its wheels
    scene.DestroyImmediate(car->gameObject());
  }
}

TEST_F(WheelColliderTest, BrakeTorqueStopsTheCarAndHoldsIt) {
  Rigidbody* car = Car({0, 0.7f, 0});
  Run(1);
  Drive(400);
  Run(4);
  // An ASSERT: if the car never got going, stopping it would prove nothing.
  ASSERT_GT(ForwardSpeed(car), 8);
  // 1500 / 0.35 is about 4300 N a wheel, more than the 0.8 * 2943 N its tyre can grip, so the
  // brakes are strong enough to lock the wheels.
  Drive(0, 0, 1500);
  Run(4);
  EXPECT_LT(Speed(car), 0.05f);
  for (WheelCollider* w : wheels) EXPECT_NEAR(w->rpm(), 0, 1);
  float z = car->transform()->position().z;
  // Runs on after the stop, as a car that only slowed down would creep on from here.
  Run(2);
  EXPECT_NEAR(car->transform()->position().z, z, 0.02f);
}

TEST_F(WheelColliderTest, BrakesHoldTheCarOnASlopeItRollsDownWithout) {
  struct Case {
    const char* name;
    float brake;
    bool holds;
  } cases[] = {{"braked", 1500, true}, {"free", 0, false}};
  for (const Case& c : cases) {
    // A 6 degree slope rising along +z under the car.
    GameObject* slope = scene.CreateObject("slope");
    // The slope hangs 20 m up, clear of the ground slab, and the car gets the same tilt so that
    // all four wheels meet it together.
    slope->transform()->SetPositionAndRotation({0, 20, 0}, Quaternion::Euler(-6, 0, 0));
    slope->AddComponent<BoxCollider>()->size = {20, 1, 40};
    Rigidbody* car = Car({0, 21.1f, 0});
    car->transform()->SetRotation(Quaternion::Euler(-6, 0, 0));
    Drive(0, 0, c.brake);
    // One second to settle, so the drop onto the springs is not counted as rolling.
    Run(1);
    float z = car->transform()->position().z;
    Run(2);
    // Downhill is -z. Rolling freely at 9.81 * sin(6°), about 1 m/s², the car goes some 4 m in the
    // 2 s measured, well past the 1 m asked for.
    float moved = car->transform()->position().z - z;
    if (c.holds)
      EXPECT_NEAR(moved, 0, 0.03f) << c.name;
    else
      EXPECT_LT(moved, -1) << c.name;
    // Both go before the next case, which builds its own in the same place.
    scene.DestroyImmediate(car->gameObject());
    scene.DestroyImmediate(slope);
  }
}

TEST_F(WheelColliderTest, AStiffSpringUnderALightBodyStaysCalm) {
  GameObject* kart = scene.CreateObject("kart");
  kart->transform()->SetPosition({0, 0.7f, 0});
  kart->AddComponent<BoxCollider>()->size = {1, 0.2f, 1.4f};
  Rigidbody* body = kart->AddComponent<Rigidbody>();
  body->SetMass(20);
  for (Vector3 at : {Vector3{-0.4f, 0, 0.6f}, Vector3{0.4f, 0, 0.6f}, Vector3{-0.4f, 0, -0.6f},
                     Vector3{0.4f, 0, -0.6f}}) {
    GameObject* o = scene.CreateObject("wheel");
    o->transform()->SetParent(kart->transform(), false);
    o->transform()->SetLocalPosition(at);
    WheelCollider* w = o->AddComponent<WheelCollider>();
    w->radius = 0.2f;
    w->mass = 2;
    // Each wheel carries 5 kg, so the spring swings at sqrt(200000 / 5) = 200 rad/s. One step
    // spans 200 * 0.04 = 8 radians, far more than a plain explicit spring step can follow without
    // blowing up.
    w->suspensionSpring = {200000, 4500, 0.5f};
  }
  Run(4);
  EXPECT_LT(body->velocity().Magnitude(), 0.05f);
  EXPECT_LT(body->angularVelocity().Magnitude(), 0.05f);
  EXPECT_GT(kart->transform()->position().y, 0.2f);
  EXPECT_GT(kart->transform()->up().y, 0.99f);
}

TEST_F(WheelColliderTest, TyresStopASidewaysSlide) {
  Rigidbody* car = Car({0, 0.7f, 0});
  Run(2);
  // Pushed straight sideways. A grip of 0.8 takes off about 7.8 m/s each second, so 4 m/s is gone
  // in about half a second.
  car->SetVelocity({4, 0, 0});
  Run(2);
  EXPECT_LT(std::abs(car->velocity().x), 0.05f);
  EXPECT_GT(car->transform()->up().y, 0.95f);
}

TEST_F(WheelColliderTest, AWheelOffTheGroundHasNoHitAndGivesNoForce) {
  Rigidbody* car = Car({0, 20, 0});
  // Motor and steering are on, so a wheel that pushed without ground would show up as speed in x
  // or z.
  Drive(300, 10, 0);
  scene.physics().Step(kStep);
  // Falling freely: gravity alone changed the velocity.
  EXPECT_NEAR(car->velocity().y, -kGravity * kStep, 1e-3f);
  EXPECT_NEAR(car->velocity().x, 0, 1e-5f);
  EXPECT_NEAR(car->velocity().z, 0, 1e-5f);
  for (WheelCollider* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    WheelHit hit;
    // A marker value: a call that returns false must leave the caller's hit as it was.
    hit.force = -1;
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.force, -1);  // untouched
    EXPECT_GT(w->rpm(), 0);    // the motor spins it in the air
    // Hanging at full extension.
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    EXPECT_NEAR(w->SuspensionTop().y - position.y, w->suspensionDistance, 1e-3f);
  }
}

TEST_F(WheelColliderTest, WheelsOfAKinematicBodyFollowTheGroundAndPushNothing) {
  // A body moved by the game (a remote car on a client): its wheels find
  // the ground for the drawn pose, and a wheel without a body finds none.
  Rigidbody* car = Car({0, 0.6f, 0});
  car->SetKinematic(true);
  GameObject* loose = scene.CreateObject("loose wheel");
  loose->transform()->SetPosition({10, 0.5f, 0});
  // Near enough to the ground to reach it, but with no Rigidbody above it.
  WheelCollider* alone = loose->AddComponent<WheelCollider>();
  Drive(300);
  Run(1);
  EXPECT_NEAR(car->transform()->position().y, 0.6f, 1e-5f);
  for (WheelCollider* w : wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    // Ground is found but no load is passed on, and the motor torque set above does not turn the
    // wheels either.
    EXPECT_EQ(hit.force, 0);
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, 0.35f, 1e-3f);  // on the ground, 0.05 m of travel used
    EXPECT_EQ(w->rpm(), 0);
    EXPECT_EQ(w->attachedRigidbody(), car);
  }
  EXPECT_FALSE(alone->isGrounded());
  EXPECT_EQ(alone->attachedRigidbody(), nullptr);
}

TEST_F(WheelColliderTest, WheelsFindTurnedBoxesAndMeshes) {
  // Two raised grounds 20 m up, each under a kinematic car: a box turned
  // 10 degrees about the car's length, and a flat mesh of two triangles.
  GameObject* ramp = scene.CreateObject("ramp");
  // The turn about z lifts the +x side, so the left and right wheels find the ground at different
  // heights.
  ramp->transform()->SetPositionAndRotation({-50, 19.5f, 0}, Quaternion::Euler(0, 0, 10));
  ramp->AddComponent<BoxCollider>()->size = {20, 1, 20};
  GameObject* deck = scene.CreateObject("deck");
  deck->transform()->SetPosition({50, 20, 0});
  auto quad = std::make_shared<MeshData>();
  quad->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  quad->indices = {0, 2, 1, 0, 3, 2};
  deck->AddComponent<MeshCollider>()->mesh = quad;
  // The box's top is 0.5 from its centre measured along its tilted normal. Straight up, that is
  // 0.5 / cos(10°) = 0.508, so the surface under the car's middle is at about 20.008.
  struct Case {
    const char* name;
    float x;
    Vector3 normal;
    float groundUnderCentre;  // the surface's height under the car's middle
  } cases[] = {
      {"turned box", -50, Quaternion::Euler(0, 0, 10) * Vector3::Up(),
       19.5f + 0.5f / std::cos(10 * std::numbers::pi_v<float> / 180)},
      {"mesh", 50, Vector3::Up(), 20},
  };
  for (const Case& c : cases) {
    Rigidbody* car = Car({c.x, 20.6f, 0});
    // Keeps the car level and at its height, so the wheels alone have to adapt to the ground.
    car->SetKinematic(true);
    scene.physics().Step(kStep);
    for (WheelCollider* w : wheels) {
      WheelHit hit;
      ASSERT_TRUE(w->GetGroundHit(hit)) << c.name;
      EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f) << c.name;
      EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f) << c.name;
      // On the surface: its height rises along the slope.
      float slope = -c.normal.x / c.normal.y;
      // With the normal at (-0.174, 0.985) the slope is 0.176, so a wheel 0.8 m to the side finds
      // the ground about 0.14 m higher or lower. For the flat mesh the slope is 0.
      EXPECT_NEAR(hit.point.y, c.groundUnderCentre + slope * (hit.point.x - c.x), 1e-3f) << c.name;
    }
    scene.DestroyImmediate(car->gameObject());
  }
}

TEST_F(WheelColliderTest, ADisabledWheelOrAGoneBodyStopsTheWheels) {
  Rigidbody* car = Car({0, 0.7f, 0});
  Run(2);
  wheels[0]->SetEnabled(false);
  // Read before any step: switching the wheel off must clear its ground at once.
  EXPECT_FALSE(wheels[0]->isGrounded());
  Run(1);
  EXPECT_FALSE(wheels[0]->isGrounded());
  // The car leans onto the missing wheel's corner.
  EXPECT_LT(car->transform()->TransformPoint({-0.9f, -0.3f, 2}).y, 0.1f);
  // Destroys the Rigidbody component, not its object. The wheels live on, so their pointers can
  // still be read below.
  scene.Destroy(car);
  scene.EndFrame();
  for (WheelCollider* w : wheels) {
    EXPECT_FALSE(w->isGrounded());
    EXPECT_EQ(w->attachedRigidbody(), nullptr);
  }
  Run(1);
  EXPECT_FALSE(wheels[1]->isGrounded());
}

TEST_F(WheelColliderTest, AGroundThatGoesIsNotNamedInTheHit) {
  Car({0, 0.7f, 0});
  Run(1);
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  ASSERT_EQ(hit.collider, groundCollider);
  scene.DestroyImmediate(groundCollider->gameObject());
  // No step since the ground went: the wheel still has its last hit, but the collider in it must
  // be null, not a dead pointer.
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, nullptr);
  // The next step looks for ground again and finds none.
  scene.physics().Step(kStep);
  EXPECT_FALSE(wheels[0]->isGrounded());
}

TEST_F(WheelColliderTest, BadValuesMoveNothing) {
  Rigidbody* car = Car({0, 0.7f, 0});
  Run(2);
  Vector3 rest = car->transform()->position();
  for (WheelCollider* w : wheels) {
    // One NaN that reached the velocity would spread to the position and stay there. The height is
    // not compared with the rest pose, because the suspension's target is among the spoilt values.
    w->motorTorque = NAN;
    w->brakeTorque = -INFINITY;
    w->steerAngle = INFINITY;
    w->suspensionSpring.targetPosition = NAN;
  }
  Run(1);
  Vector3 p = car->transform()->position();
  // The squared length is finite only if all three coordinates are.
  EXPECT_TRUE(std::isfinite(p.SqrMagnitude()));
  EXPECT_NEAR(p.x, rest.x, 0.01f);
  EXPECT_NEAR(p.z, rest.z, 0.01f);
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(std::isfinite(w->rpm()));
    Vector3 position;
    Quaternion rotation;
    w->GetWorldPose(position, rotation);
    EXPECT_TRUE(std::isfinite(position.SqrMagnitude()));
  }
}

TEST_F(WheelColliderTest, TheWheelsPushTheGroundsBodyBack) {
  // A weightless 2000 kg pallet high above the ground with the car on it:
  // the car's weight, passed on by the wheels, pulls the pallet down.
  GameObject* pallet = scene.CreateObject("pallet");
  pallet->transform()->SetPosition({0, 50, 0});
  pallet->AddComponent<BoxCollider>()->size = {6, 0.5f, 8};
  Rigidbody* palletBody = pallet->AddComponent<Rigidbody>();
  palletBody->SetMass(2000);
  // With no gravity of its own, the pallet can only be set moving by what the wheels pass on.
  palletBody->SetUseGravity(false);
  Rigidbody* car = Car({0, 50.9f, 0});
  Run(1);
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider, pallet->GetComponent<BoxCollider>());
  // Together they fall with the car's weight over both masses.
  float expected = -kGravity * kMass / (kMass + 2000) * 1.0f;
  // -9.81 * 1200 / 3200 * 1 s is about -3.7 m/s. The wide tolerance leaves room for the suspension
  // still settling.
  EXPECT_NEAR(palletBody->velocity().y, expected, 0.6f);
  EXPECT_NEAR(car->velocity().y, expected, 0.6f);
  EXPECT_LT(palletBody->velocity().y, -2);
}

}  // namespace
}  // namespace qw::engine
