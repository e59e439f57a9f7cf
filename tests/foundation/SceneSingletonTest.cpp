/*
 * Drives SceneSingleton through lazy creation, self-registration and concurrent first use, inside
 * a real engine scene. The fixture makes its own scene the active one before a test and clears the
 * pointer afterwards, so Instance() creates its object in that scene. The last test runs without
 * the fixture, because there the active scene must be null.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "foundation/SceneSingleton.h"

namespace qw {
namespace {

class WorldDirector : public SceneSingleton<WorldDirector> {
 public:
  static inline int made = 0;
  void Awake() override {
    // This override replaces the base Awake, so the base version has to be called by hand. The
    // counter then records how many instances have woken.
    SceneSingleton::Awake();
    ++made;
  }
};

class ConsoleHolder : public SceneSingleton<ConsoleHolder> {
 public:
  bool DontDestroy() const override { return true; }
};

class ActiveScene : public ::testing::Test {
 protected:
  void SetUp() override { engine::Scenes::SetActive(&scene); }
  void TearDown() override { engine::Scenes::SetActive(nullptr); }
  engine::Scene scene{"Game", 0};
};

TEST_F(ActiveScene, InstanceMakesExactlyOneObjectNamedAfterTheClass) {
  // The counter is static and outlives a test, and the placed component below raises it too, so it
  // starts again from zero here.
  WorldDirector::made = 0;
  WorldDirector* first = WorldDirector::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(WorldDirector::Instance(), first);
  EXPECT_EQ(WorldDirector::made, 1);
  EXPECT_EQ(scene.objectCount(), 1u);
  engine::GameObject* object = scene.Find("WorldDirector");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetComponent<WorldDirector>(), first);
  EXPECT_EQ(object->layer(), 5);
  EXPECT_FALSE(engine::Scenes::IsKept(object));

  // Once it is destroyed the next request makes a new one.
  scene.Destroy(object);
  // The frame is ended before the next request. The count of 1 further down shows that the old
  // object is really gone.
  scene.EndFrame();
  WorldDirector* second = WorldDirector::Instance();
  ASSERT_TRUE(second);
  EXPECT_EQ(WorldDirector::made, 2);
  EXPECT_EQ(scene.objectCount(), 1u);
}

TEST_F(ActiveScene, ACallerRacingAnotherStillGetsTheOneInstance) {
  ConsoleHolder* seen[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own slot, so no lock is needed, and the joins make the writes visible
  // to the checks.
  for (auto& s : seen) threads.emplace_back([&s] { s = ConsoleHolder::Instance(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, seen[0]);
  EXPECT_EQ(scene.objectCount(), 1u);
  EXPECT_TRUE(engine::Scenes::IsKept(seen[0]->gameObject()));
}

TEST_F(ActiveScene, AComponentPlacedInTheSceneRegistersItself) {
  auto* placed = scene.CreateObject("Director")->AddComponent<WorldDirector>();
  EXPECT_EQ(WorldDirector::Instance(), placed);
  EXPECT_EQ(scene.objectCount(), 1u);
}

TEST(SceneSingleton, WithoutAnActiveSceneThereIsNone) {
  engine::Scenes::SetActive(nullptr);
  EXPECT_EQ(WorldDirector::Instance(), nullptr);
}

}  // namespace
}  // namespace qw
