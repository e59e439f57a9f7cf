#include <gtest/gtest.h>

#include <filesystem>

#include "client/ClPlayer.h"
#include "client/ClientScene.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/Humanoid.h"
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

// Where a hanging bone's tip points, in the person's own space.
engine::Vector3 Pointing(const engine::Transform* bone, const ShPlayer* p) {
  return p->MainT()->InverseTransformDirection(bone->rotation() * engine::Vector3{0, -1, 0});
}

TEST_F(ShippedPlayers, APersonIsAHumanoidWhoseBonesTheAnimatorMoves) {
  ShPlayer* p = Build("People\\Citizen", 3);
  ASSERT_NE(p, nullptr);
  auto* cl = dynamic_cast<ClPlayer*>(p->clPlayer);
  ASSERT_NE(cl, nullptr);
  // The skeleton, root first, with the head among its bones.
  ASSERT_FALSE(cl->skeleton.empty());
  EXPECT_EQ(cl->skeleton.front()->gameObject()->name(), "Hips");
  ASSERT_NE(cl->headBone, nullptr);
  EXPECT_EQ(cl->headBone->gameObject()->name(), "Head");
  EXPECT_NE(std::find(cl->skeleton.begin(), cl->skeleton.end(), cl->headBone), cl->skeleton.end());
  // Eleven bones of the ragdoll, held by the pose and touching nothing.
  EXPECT_EQ(cl->ragdollBodies.size(), static_cast<size_t>(Humanoid::kBoneCount));
  EXPECT_EQ(cl->ragdollColliders.size(), static_cast<size_t>(Humanoid::kBoneCount));
  for (auto* b : cl->ragdollBodies) EXPECT_TRUE(b->isKinematic());
  for (auto* c : cl->ragdollColliders) EXPECT_FALSE(c->enabled());
  auto* body = cl->skeleton.front()->gameObject()->GetComponent<Humanoid>();
  ASSERT_NE(body, nullptr);
  for (int i = 0; i < Humanoid::kBoneCount; ++i)
    ASSERT_NE(body->bone(static_cast<Humanoid::BoneIndex>(i)), nullptr) << i;
  // The head stands at the top, the feet on the ground.
  EXPECT_NEAR(body->bone(Humanoid::Head)->position().y, 1.59f, 0.01f);

  engine::Animator* a = cl->Animator();
  ASSERT_NE(a, nullptr);
  const engine::Transform* thigh = body->bone(Humanoid::UpperLegL);
  // Standing still the legs hang straight.
  body->Pose(*a, 0.1f);
  EXPECT_NEAR(Pointing(thigh, p).y, -1, 1e-3f);
  // Walking forward, the legs swing to and fro.
  a->SetFloat("velocityForward", 1);
  float most = 0, least = 0;
  for (int i = 0; i < 40; ++i) {
    body->Pose(*a, 0.05f);
    most = std::max(most, Pointing(thigh, p).z);
    least = std::min(least, Pointing(thigh, p).z);
  }
  EXPECT_GT(most, 0.4f);
  EXPECT_LT(least, -0.4f);
  // Crouching sinks the hips and bends the knees.
  a->SetFloat("velocityForward", 0);
  const float standing = body->bone(Humanoid::Hips)->localPosition().y;
  a->SetInteger("stance", static_cast<int>(StanceIndex::Crouch));
  body->Pose(*a, 0.1f);
  EXPECT_NEAR(body->bone(Humanoid::Hips)->localPosition().y, standing - 0.35f, 1e-4f);
  EXPECT_GT(Pointing(thigh, p).z, 0.9f);
  // A pistol's grip holds the right arm out ahead, level with the view.
  a->SetInteger("stance", static_cast<int>(StanceIndex::Stand));
  a->SetInteger("grip", static_cast<int>(Grip::Pistol));
  body->Pose(*a, 0.1f);
  EXPECT_GT(Pointing(body->bone(Humanoid::UpperArmR), p).z, 0.95f);
  a->SetInteger("grip", static_cast<int>(Grip::Surrender));
  body->Pose(*a, 0.1f);
  EXPECT_GT(Pointing(body->bone(Humanoid::UpperArmR), p).y, 0.8f) << "hands up";
}

TEST_F(ShippedPlayers, AKnockedOutPersonFallsAsARagdollAndBlendsBackWhenRecovering) {
  engine::GameObject* ground = scene.CreateObject("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
  ShPlayer* p = Build("People\\Citizen", 4);
  ASSERT_NE(p, nullptr);
  auto* cl = dynamic_cast<ClPlayer*>(p->clPlayer);
  auto* body = cl->skeleton.front()->gameObject()->GetComponent<Humanoid>();
  ASSERT_NE(body, nullptr);
  // Shown, as the server's activation shows it; the player's own body stays
  // where it is and only its bones fall.
  p->gameObject()->SetActive(true);
  p->positionRB->SetKinematic(true);
  auto frame = [&] {
    scene.FixedUpdate();
    scene.physics().Step(0.02f);
    scene.Update();
    scene.LateUpdate();
  };
  frame();
  const float headStanding = body->bone(Humanoid::Head)->position().y;
  cl->ClSetStance(StanceIndex::KnockedOut);
  EXPECT_FALSE(cl->Animator()->enabled());
  for (auto* b : cl->ragdollBodies) EXPECT_FALSE(b->isKinematic());
  for (auto* c : cl->ragdollColliders) EXPECT_TRUE(c->enabled());
  for (int i = 0; i < 200; ++i) frame();
  // Down on the ground, in one piece: each bone still at its parent's joint.
  const float headDown = body->bone(Humanoid::Head)->position().y;
  EXPECT_LT(headDown, 0.6f) << "standing " << headStanding;
  EXPECT_GT(headDown, -0.2f) << "it lies on the ground, not through it";
  for (int i = 1; i < Humanoid::kBoneCount; ++i) {
    const engine::Transform* t = body->bone(static_cast<Humanoid::BoneIndex>(i));
    const engine::Vector3 joint = t->parent()->TransformPoint(t->localPosition());
    EXPECT_LT((t->position() - joint).Magnitude(), 0.1f) << t->gameObject()->name();
  }
  // Getting up blends from the fallen pose to the animated one.
  cl->ClSetStance(StanceIndex::Recovering);
  EXPECT_TRUE(cl->Animator()->enabled());
  for (auto* c : cl->ragdollColliders) EXPECT_FALSE(c->enabled());
  frame();
  EXPECT_LT(body->bone(Humanoid::Head)->position().y, headStanding - 0.3f)
      << "the blend starts where the body lay";
}

// The bones are kept from the rest of their own person only: a person
// made in a place still meets that place's ground and the others in it.
TEST_F(ShippedPlayers, ABodysBonesIgnoreOnlyTheirOwnPerson) {
  engine::GameObject* place = scene.CreateObject("Place");
  engine::GameObject* ground = scene.CreateObject("Ground");
  ground->transform()->SetParent(place->transform());
  auto* groundCollider = ground->AddComponent<engine::BoxCollider>();
  ShPlayer* other = Build("People\\Citizen", 5);
  ASSERT_NE(other, nullptr);
  other->MainT()->SetParent(place->transform());
  engine::GameObject* o = TemplateLibrary::Instantiate(
      lib.FindPath("People\\Citizen"), scene, TemplateRole::Client, place->transform(), {}, {});
  ASSERT_NE(o, nullptr);
  auto* p = o->GetComponent<ShPlayer>();
  p->PreInitialize(6, nullptr, nullptr);
  p->Initialize();
  auto* cl = dynamic_cast<ClPlayer*>(p->clPlayer);
  ASSERT_NE(cl, nullptr);
  ASSERT_FALSE(cl->ragdollColliders.empty());
  for (engine::Collider* bone : cl->ragdollColliders) {
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(bone, p->capsule));
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(bone, groundCollider));
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(bone, other->capsule));
  }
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
