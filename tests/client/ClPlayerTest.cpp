#include <gtest/gtest.h>

#include <filesystem>

#include "client/ClPlayer.h"
#include "client/ClientScene.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

// The shipped player templates built as a client builds them.
struct ShippedPlayers : ::testing::Test {
  engine::Scene scene;
  TemplateLibrary lib;

  void SetUp() override {
    ShManager::isServer = false;
    ShManager::isClient = true;
    RegisterClientClasses();
    lib.Load(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab");
  }
  void TearDown() override {
    EntityCollections::ClearAll();
    ShManager::isClient = false;
  }
  ShPlayer* Build(const std::string& path, int32_t id) {
    engine::GameObject* o = TemplateLibrary::Instantiate(lib.FindPath(path), scene,
                                                         TemplateRole::Client, nullptr, {}, {});
    EXPECT_NE(o, nullptr) << path;
    if (!o) return nullptr;
    auto* p = o->GetComponent<ShPlayer>();
    p->PreInitialize(id, nullptr, nullptr);
    p->Initialize();
    return p;
  }
};

TEST_F(ShippedPlayers, ACitizenHasItsBodyPartsAndItsClientHalfSetsItsStances) {
  engine::LogCapture log;
  ShPlayer* p = Build("People\\Citizen", 1);
  ASSERT_NE(p, nullptr);
  for (const auto& line : log.Lines()) ADD_FAILURE() << line;
  ASSERT_NE(dynamic_cast<ClPlayer*>(p->clPlayer), nullptr);
  ASSERT_NE(p->capsule, nullptr);
  ASSERT_NE(p->rotationT, nullptr);
  ASSERT_NE(p->originT, nullptr);
  ASSERT_NE(p->weaponBone, nullptr);
  ASSERT_NE(p->headCollider, nullptr);
  EXPECT_EQ(p->characterType, CharacterType::Human);
  EXPECT_FLOAT_EQ(p->stances[0].capsuleHeight, 3.6f);
  // The body is drawn at half size: 1.8 m standing, eyes at 1.65 m.
  EXPECT_NEAR(p->capsule->bounds().size.y, 1.8f, 1e-4f);
  EXPECT_NEAR(p->rotationT->position().y, 1.65f, 1e-4f);
  p->clPlayer->ClSetStance(StanceIndex::Crouch);
  EXPECT_EQ(p->GetStanceIndex(), StanceIndex::Crouch);
  EXPECT_NEAR(p->capsule->bounds().size.y, 1.5f, 1e-4f);
  EXPECT_NEAR(p->rotationT->position().y, 1.3475f, 1e-4f);
  EXPECT_FLOAT_EQ(p->stance.input, 0.6f);
}

TEST_F(ShippedPlayers, ADogIsAMobLyingAlongItsCapsule) {
  ShPlayer* dog = Build("People\\Dog", 2);
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->characterType, CharacterType::Mob);
  EXPECT_FLOAT_EQ(dog->stances[0].capsuleHeight, 0.7f);  // a mob's size is its radius
  dog->clPlayer->ClSetStance(StanceIndex::Crouch);
  EXPECT_FLOAT_EQ(dog->stance.input, 0) << "an animal does not walk lying down";
  dog->clPlayer->ClSetStance(StanceIndex::Dead);
  EXPECT_FLOAT_EQ(dog->capsule->radius, 0.5f);
  EXPECT_FLOAT_EQ(dog->capsule->center.y, 0.5f);
}

}  // namespace
}  // namespace qw
