// The ballistic projectile's first contact and the blood splat's decals,
// with a fixture weapon and a recording destroyable.
#include <gtest/gtest.h>

#include "client/effects/EffectPools.h"
#include "client/effects/Splat.h"
#include "client/effects/Tracer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShPlayer.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// Counts the impact effects and keeps the last damage kind. It starts at Null, so a kind passed on
// by the projectile can be told from none.
class Target final : public ShDestroyable {
 public:
  int hits = 0;
  DamageIndex kind = DamageIndex::Null;
  void HitEffect(engine::Collider*, DamageIndex k, engine::Vector3, engine::Vector3) override {
    ++hits;
    kind = k;
  }
};

// Counts the damage dealt and reports DamageIndex::Gun, the kind that has to arrive at the
// target's HitEffect.
class Gun final : public BallisticWeapon {
 public:
  int damage = 0;
  DamageIndex DamageProperty() const override { return DamageIndex::Gun; }
  void DoDamage(ShDestroyable&, engine::Collider*, engine::Vector3, engine::Vector3) override {
    ++damage;
  }
};

// A shooter, a target, a wall and one projectile already launched. Contacts are handed to
// OnCollisionEnter by hand, so no physics step is needed. Tests change holdsGun and human after
// construction, which works because the hooks read them at each call.
struct Range {
  engine::Scene scene{"Game", 0};
  ShPlayer* shooter;
  Target* target;
  engine::BoxCollider* targetBox;
  engine::GameObject* wall;
  Tracer* tracer;
  Gun gun;
  bool holdsGun = true, human = true;
  EffectPools pools;

  Range() {
    engine::Scenes::SetActive(&scene);
    scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    shooter = scene.CreateObject("Shooter")->AddComponent<ShPlayer>();
    engine::GameObject* t = scene.CreateObject("Target");
    target = t->AddComponent<Target>();
    // The collider sits on a child of the target, so the projectile has to look up the hierarchy
    // from what it hit to find the destroyable.
    engine::GameObject* part = scene.CreateObject("Arm", t->transform());
    targetBox = part->AddComponent<engine::BoxCollider>();
    wall = scene.CreateObject("Wall");
    wall->AddComponent<engine::BoxCollider>();
    pools.Create(true);
    // The pools must exist before this line, as the projectile comes from the tracer pool; 400 is
    // its speed and 200 its range.
    tracer = Util::tracerBuffer->Execute(shooter, 3, {0, 0, 1}, 400, 200)->GetComponent<Tracer>();
    // Both hooks are global to Tracer and capture this fixture, so they must not outlive it.
    Tracer::BallisticOf() = [this](ShPlayer&) -> BallisticWeapon* {
      return holdsGun ? &gun : nullptr;
    };
    Tracer::IsHuman() = [this](const ShPlayer&) { return human; };
  }
  // Clears what outlasts a test: the two hooks that point into this object and the server flag, so
  // the next test starts as a client. The pools are emptied while their scene is still the active
  // one.
  ~Range() {
    Tracer::BallisticOf() = nullptr;
    Tracer::IsHuman() = nullptr;
    ShManager::isServer = false;
    pools.Clear();
    engine::Scenes::SetActive(nullptr);
  }
  // A collision with a single made-up contact on the given collider.
  engine::Collision Hit(engine::Collider* c) {
    engine::Collision col;
    col.collider = c;
    col.contacts.push_back({{1, 2, 3}, {0, 1, 0}, nullptr, c});
    return col;
  }
};

TEST(Tracer, LaunchesFromTheShooterAtTheMuzzleSpeed) {
  Range r;
  ASSERT_TRUE(r.tracer);
  EXPECT_TRUE(r.tracer->gameObject()->activeSelf());
  EXPECT_EQ(r.tracer->burstIndex, 3);
  EXPECT_EQ(r.tracer->owner.Get(), r.shooter);
  EXPECT_EQ(r.tracer->positionRB->velocity(), (engine::Vector3{0, 0, 400}));
}

TEST(Tracer, AClientShowsTheImpactOnceAndSpendsTheProjectile) {
  Range r;
  r.tracer->OnCollisionEnter(r.Hit(r.targetBox));
  EXPECT_EQ(r.target->hits, 1);
  EXPECT_EQ(r.target->kind, DamageIndex::Gun);
  EXPECT_EQ(r.gun.damage, 0) << "a client never deals the damage";
  EXPECT_FALSE(r.tracer->gameObject()->activeSelf());
  // A second contact can reach a projectile that is already spent, so the handler has to remember
  // that it has hit and cannot rely on being inactive.
  r.tracer->OnCollisionEnter(r.Hit(r.targetBox));
  EXPECT_EQ(r.target->hits, 1) << "one hit per projectile";
}

TEST(Tracer, ASurfaceGetsDebris) {
  Range r;
  // CountAll covers idle and active instances alike. The pool starts empty, so the debris has to
  // be a new instance and raises the count by one.
  int idle = Util::debrisBuffer->pool().CountAll();
  r.tracer->OnCollisionEnter(r.Hit(r.wall->GetComponent<engine::BoxCollider>()));
  EXPECT_EQ(Util::debrisBuffer->pool().CountAll(), idle + 1);
  EXPECT_EQ(r.target->hits, 0);
}

TEST(Tracer, AShooterWhoSwitchedItemsShowsNothing) {
  Range r;
  // The weapon lookup now gives null, which the projectile has to accept. It is spent all the
  // same, only without effects.
  r.holdsGun = false;
  r.tracer->OnCollisionEnter(r.Hit(r.targetBox));
  EXPECT_EQ(r.target->hits, 0);
  EXPECT_EQ(Util::debrisBuffer->pool().CountAll(), 0);
  EXPECT_FALSE(r.tracer->gameObject()->activeSelf());
}

TEST(Tracer, AServerDealsTheDamageOfComputerShootersOnly) {
  struct Case {
    bool human;
    int damage;
  };
  for (Case c : {Case{true, 0}, Case{false, 1}}) {
    Range r;
    // Set after the fixture is built and put back by its destructor, so each of the two cases
    // starts from a fresh range on the client side.
    ShManager::isServer = true;
    r.human = c.human;
    r.tracer->OnCollisionEnter(r.Hit(r.targetBox));
    EXPECT_EQ(r.gun.damage, c.damage) << c.human;
    EXPECT_EQ(r.target->hits, 0) << "no effects on a server";
  }
}

TEST(Splat, DecalsGoDownInOrderUntilTheyRunOut) {
  Range r;
  engine::GameObject* o = Util::hitEffects[0]->Execute({0, 0, 0}, {0, 1, 0});
  auto* splat = o->GetComponent<Splat>();
  ASSERT_TRUE(splat);
  // The decals are the children of the effect instance, so their number limits how many drops can
  // leave a mark.
  const int decals = o->transform()->childCount();
  ASSERT_GT(decals, 0);
  std::vector<ParticleCollisionEvent> events;
  // Three contacts more than there are decals: the surplus has to be dropped, since going on would
  // ask for a child that does not exist.
  for (int i = 0; i < decals + 3; ++i) events.push_back({{static_cast<float>(i), 0, 0}, {0, 1, 0}});
  splat->OnParticleContact(r.wall, events);
  EXPECT_EQ(splat->index, decals);
  EXPECT_TRUE(o->transform()->GetChild(decals - 1)->gameObject()->activeSelf());
  // Contact 1 went to child 1, so the decals are used from the first on, one for each contact.
  EXPECT_EQ(o->transform()->GetChild(1)->position(), (engine::Vector3{1, 0, 0}));
  Util::hitEffects[0]->Release(o);
  engine::GameObject* again = Util::hitEffects[0]->Execute({0, 0, 0}, {0, 1, 0});
  // The instance has to be the same one, or the reset index and the hidden decal below would prove
  // nothing about reuse.
  ASSERT_EQ(again, o);
  EXPECT_EQ(splat->index, 0);
  EXPECT_FALSE(o->transform()->GetChild(0)->gameObject()->activeSelf()) << "old decals hidden";
}

// A hit a metre over the ground: the drops fall out from the hit and each
// leaves its decal on the ground, facing up.
TEST(Splat, TheDropsOfAHitLeaveTheirDecalsOnTheGroundBelow) {
  Range r;
  engine::GameObject* ground = r.scene.CreateObject("Ground");
  // The box is 1 high and centred at y = -0.5, so its top is at 0. It spans x from 40 to 60, well
  // away from the wall and the target at the origin.
  ground->transform()->SetPosition({50, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->size = {20, 1, 20};
  engine::GameObject* o = Util::hitEffects[0]->Execute({50, 1, 0}, {1, 0, 0});
  auto* splat = o->GetComponent<Splat>();
  ASSERT_TRUE(splat);
  const int decals = o->transform()->childCount();
  ASSERT_GT(decals, 0);
  // No frame has run and no contact was passed in, so Execute itself has already traced the drops
  // and laid every decal.
  EXPECT_EQ(splat->index, decals);
  for (int i = 0; i < decals; ++i) {
    engine::Transform* d = o->transform()->GetChild(i);
    EXPECT_TRUE(d->gameObject()->activeSelf()) << i;
    EXPECT_NEAR(d->position().y, 0, 1e-3f) << i;
    EXPECT_GT(d->position().x, 50) << i << ": out along the hit's normal";
    EXPECT_NEAR(d->forward().y, 1, 1e-3f) << i;
  }
  // In the air, nothing is reached: no decal.
  Util::hitEffects[0]->Release(o);
  // At x = -50 there is no ground below, so the index stays at 0. It also shows that nothing is
  // left over from the previous use.
  engine::GameObject* again = Util::hitEffects[0]->Execute({-50, 1, 0}, {1, 0, 0});
  EXPECT_EQ(again->GetComponent<Splat>()->index, 0);
}

}  // namespace
}  // namespace qw
