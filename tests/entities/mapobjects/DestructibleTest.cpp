/*
 * Breaks a jointed prop by force on a simulated clock and watches it stand again about sixty
 * seconds later. The fixture builds a box of mass 50 with a Destructible in server mode, and its
 * helpers turn pushes and waiting into 0.04 s frames. The test pushes below and then above the
 * joint's limit, checks body, collider and raycast while the prop is broken, and breaks it again
 * to show that the wait starts afresh.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/mapobjects/Destructible.h"
#include "world/ShManager.h"

namespace qw {
namespace {

struct DestructibleTest : ::testing::Test {
  engine::Scene scene;
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{&scene};
  Destructible* prop = nullptr;

  void SetUp() override {
    ShManager::isServer = true;
    engine::Time::Get().UseClock(clock);
    engine::GameObject* o = scene.CreateObject("Lamp");
    o->transform()->SetPosition({0, 5, 0});
    o->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
    o->AddComponent<engine::Rigidbody>()->SetMass(50);
    prop = o->AddComponent<Destructible>();
    prop->Initialize();
    Frame();
  }
  void TearDown() override {
    // The server flag and the clock are global, so both are put back for the tests that follow.
    ShManager::isServer = false;
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  // One 0.04 s frame: one fixed step.
  void Frame() {
    clock->Advance(0.04);
    loop.Tick();
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame count: 1.2 s gives 30 frames even if the division
    // lands just under 30.
    for (int i = 0; i < static_cast<int>(seconds / 0.04 + 0.5); ++i) Frame();
  }
  // A force held for a frame.
  void Push(float newtons) {
    prop->rb->AddForce({newtons, 0, 0});
    Frame();
  }
};

TEST_F(DestructibleTest, BreaksAboveItsForceAndStandsAgainAfterSixtySeconds) {
  ASSERT_NE(prop->fixedJoint.Get(), nullptr);
  EXPECT_EQ(prop->fixedJoint->breakForce, 300000);
  EXPECT_EQ(prop->fixedJoint->breakTorque, 300000);
  Push(250000);
  Run(1);
  EXPECT_NE(prop->fixedJoint.Get(), nullptr);
  EXPECT_NEAR(prop->transform()->position().x, 0, 0.05f);

  Push(400000);
  EXPECT_EQ(prop->fixedJoint.Get(), nullptr);
  // On the server the broken prop blocks nothing.
  EXPECT_TRUE(prop->rb->isKinematic());
  EXPECT_FALSE(prop->colliders[0]->enabled());
  EXPECT_FALSE(scene.physics().Raycast({0, 20, 0}, {0, -1, 0}, 30, ~0));

  // 59 s after the break is still too early; the next 1.2 s bring the total to 60.2 s.
  Run(59);
  EXPECT_EQ(prop->fixedJoint.Get(), nullptr);
  Run(1.2);
  ASSERT_NE(prop->fixedJoint.Get(), nullptr);
  EXPECT_FALSE(prop->rb->isKinematic());
  EXPECT_TRUE(prop->colliders[0]->enabled());
  EXPECT_NEAR(prop->transform()->position().y, 5, 0.05f);
  EXPECT_NEAR(prop->transform()->position().x, 0, 0.05f);

  // A second break, later, is reset 60 s after it.
  Run(10);
  Push(400000);
  EXPECT_EQ(prop->fixedJoint.Get(), nullptr);
  Run(61);
  EXPECT_NE(prop->fixedJoint.Get(), nullptr);
}

}  // namespace
}  // namespace qw
