/*
 * Runs small scenes through the physics world and checks where bodies end up, what queries find
 * and which contact events listeners hear. A fixture owns one scene; its helpers place boxes and
 * crates, and its run loop advances the world in fixed steps. Listeners are components that log
 * each event by name, so a test steps the world first and then counts the entries. Layer
 * exclusions and ignored pairs are kept outside the scene, so the fixture clears them after each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace qw::engine {
namespace {

// Expected speeds and step counts below are worked out from this step, so changing it shifts them:
// Run(0.2f) makes 5 steps.
constexpr float kStep = 0.04f;
// Every bit set, so a query with this mask looks at all layers.
constexpr int kAll = ~0;

// A component that hears nothing.
struct Quiet : Component {};

// Counts what a body hears.
struct Recorder : Component, ContactListener {
  // Events in the order they were heard. Tests clear it to look at one stretch of time alone.
  std::vector<std::string> log;
  // A copy, so that the contacts can be read after the step that reported them.
  Collision lastEnter;
  // Kept from the second argument, the listener's own collider, to tell it from the one that was
  // met.
  Collider* lastOwn = nullptr;
  void OnCollisionEnter(const Collision& c) override {
    log.push_back("enter");
    lastEnter = c;
  }
  void OnCollisionStay(const Collision&) override { log.push_back("stay"); }
  void OnCollisionExit(const Collision&) override { log.push_back("exit"); }
  void OnTriggerEnter(Collider*, Collider* own) override {
    log.push_back("trigger enter");
    lastOwn = own;
  }
  void OnTriggerStay(Collider*, Collider*) override { log.push_back("trigger stay"); }
  void OnTriggerExit(Collider*, Collider*) override { log.push_back("trigger exit"); }
  void OnJointBreak(Joint*) override { log.push_back("joint break"); }
  // Compares whole strings, so "enter" does not count "trigger enter". A misspelt name quietly
  // gives 0, which would let a check for no events pass.
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(log.begin(), log.end(), what));
  }
};

class PhysicsWorldTest : public ::testing::Test {
 protected:
  // Both settings are static and would carry over into the next test. This runs while the scene
  // still exists, so the pairs go before the colliders they name.
  void TearDown() override {
    CollisionMatrix::Reset();
    Physics::ClearIgnoredPairs();
  }

  // Gives a collider without a Rigidbody, which stays where it is put. Layer and pose are set
  // before the collider is added.
  GameObject* Box(Vector3 at, Vector3 size, int layer = 0) {
    GameObject* o = scene.CreateObject("box");
    o->SetLayer(layer);
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // The ground: a 200 m slab whose top is at y = 0.
  GameObject* Ground(int layer = 0) { return Box({0, -0.5f, 0}, {200, 1, 200}, layer); }
  // A box that the world moves. The Rigidbody comes after the collider, on the same object.
  Rigidbody* Crate(Vector3 at, float mass = 1, Vector3 size = {1, 1, 1}, int layer = 0) {
    GameObject* o = Box(at, size, layer);
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  void Run(float seconds) {
    // Rounds rather than truncates, because a float quotient such as 0.2 / 0.04 may come out just
    // under 5 and would lose a step.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kStep)); ++i) world().Step(kStep);
  }
  PhysicsWorld& world() { return scene.physics(); }

  Scene scene;
};

// Each shape should rest with its centre at its own half height: 0.5 for the box and the ball, 1
// for the capsule of height 2. The longest drop is 2.5 m, about 0.7 s, which leaves over 2 s to
// settle.
TEST_F(PhysicsWorldTest, ShapesFallAndRestOnTheGround) {
  Ground();
  Rigidbody* box = Crate({0, 3, 0});
  GameObject* ball = scene.CreateObject("ball");
  ball->transform()->SetPosition({5, 3, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.5f;
  ball->AddComponent<Rigidbody>();
  GameObject* pill = scene.CreateObject("pill");
  pill->transform()->SetPosition({-5, 3, 0});
  auto* capsule = pill->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 2;
  // Kept upright; a capsule that tipped over would rest at its radius, 0.5, instead of 1.
  pill->AddComponent<Rigidbody>()->SetFreezeRotation(true);
  Run(3);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(pill->transform()->position().y, 1.0f, 0.03f);
  EXPECT_NEAR(box->velocity().Magnitude(), 0, 0.05f);
}

TEST_F(PhysicsWorldTest, RaycastHonoursMasksTriggersAndStartsInside) {
  // On layer 3, with its near face at z = 5 - 1 = 4, which is the distance expected below.
  Box({0, 0, 5}, {2, 2, 2}, 3);
  // Stands in front of the box, from z = 1.75 to 2.25, so a ray that counted triggers would stop
  // here first.
  GameObject* trigger = Box({0, 0, 2}, {2, 2, 0.5f}, 0);
  trigger->GetComponent<BoxCollider>()->isTrigger = true;

  auto hit = world().Raycast({0, 0, 0}, {0, 0, 1}, 100, kAll);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // Every layer but 3: the box is masked out and the trigger on layer 0 is passed over.
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1 << 3)));
  // Ends 0.1 m short of the face at 4.
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, kAll));
  // The last argument lets triggers be hit, and the nearer one then wins.
  auto throughTrigger = world().Raycast({0, 0, 0}, {0, 0, 1}, 100, kAll, true);
  ASSERT_TRUE(throughTrigger);
  EXPECT_EQ(throughTrigger->collider, trigger->GetComponent<BoxCollider>());
  // From inside the box it is not hit.
  EXPECT_FALSE(world().Raycast({0, 0, 5}, {0, 0, 1}, 100, kAll));
  // The same ray without stopping at the first hit: the trigger and the box behind it.
  EXPECT_EQ(world().RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAll, true).size(), 2u);
  // A zero direction or a bad length finds nothing.
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}, 100, kAll));
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, NAN, kAll));
}

// No step is made here, so each query has to take in the moves and switches made since the last
// one by itself.
TEST_F(PhysicsWorldTest, QueriesSeeObjectsMovedSinceTheLastOne) {
  GameObject* wall = Box({0, 0, 5}, {2, 2, 2});
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  wall->transform()->SetPosition({20, 0, 5});
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  wall->SetActive(false);
  // Moved back while inactive: the ray must still miss now, and find the wall at this new place
  // once it is active again.
  wall->transform()->SetPosition({0, 0, 5});
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  wall->SetActive(true);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
}

// Only the colliders whose pose changed are placed again: one moved with
// its parent counts, and one taken out after a move is forgotten.
TEST_F(PhysicsWorldTest, CollidersMovedWithTheirParentOrTakenOutAfterAMoveAreFollowed) {
  GameObject* holder = scene.CreateObject("holder");
  GameObject* wall = Box({0, 0, 5}, {2, 2, 2});
  wall->transform()->SetParent(holder->transform());
  // Spans y = 2 to 4, clear of the rays along y = 0 until it is moved.
  GameObject* other = Box({0, 3, 5}, {2, 2, 2});
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  // Only the parent is moved; the wall's own transform is never set, yet its collider has to end
  // up at x = 20.
  holder->transform()->SetPosition({20, 0, 0});
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  EXPECT_TRUE(world().Raycast({20, 0, 0}, {0, 0, 1}, 10, kAll));
  // Moved into the ray's way and destroyed before any query or step has taken the move in. The
  // pending move must not be applied to a collider that is gone.
  other->transform()->SetPosition({0, 0, 5});
  scene.DestroyImmediate(other);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  // The same following is now checked through steps, with the parent's move made between two of
  // them.
  world().Step(kStep);
  holder->transform()->SetPosition({0, 0, 0});
  world().Step(kStep);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
}

TEST_F(PhysicsWorldTest, RaycastNamesTheColliderOfABodyThatWasHit) {
  Rigidbody* body = Crate({0, 0, 5});
  body->SetKinematic(true);
  // A child object with a collider but no Rigidbody, so its box belongs to the body above it.
  GameObject* arm = scene.CreateObject("arm", body->transform());
  arm->transform()->SetLocalPosition({3, 0, 0});
  auto* armBox = arm->AddComponent<BoxCollider>();
  auto left = world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll);
  auto right = world().Raycast({3, 0, 0}, {0, 0, 1}, 10, kAll);
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->collider, body->GetComponent<BoxCollider>());
  EXPECT_EQ(right->collider, armBox);
  // The collider names the shape that was struck, while the rigidbody names the body that carries
  // it.
  EXPECT_EQ(right->rigidbody, body);
}

// The wall's near face is at z = 10 - 0.5 = 9.5. A sphere of radius 0.5 touches it when its centre
// has gone 9 m, so distance and contact point differ by the radius.
TEST_F(PhysicsWorldTest, SphereCastAndBoxOverlap) {
  Box({0, 0, 10}, {4, 4, 1}, 2);
  Box({0, 0, 0}, {1, 1, 1}, 2);  // around the start: left out
  auto hit = world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kAll);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.0f, 0.05f);
  EXPECT_NEAR(hit->point.z, 9.5f, 0.05f);
  // The mask asks for layer 4 alone, and both boxes are on layer 2.
  EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, 1 << 4));

  // The second argument is half the size: from z = 9 the box reaches 9.6, past the face at 9.5,
  // and from z = 8 only 8.6. In the turned case below, the box at 8.5 would reach 9.3 unturned; at
  // 45 degrees it reaches 8.5 + (1 + 0.8) * 0.707, about 9.77.
  EXPECT_TRUE(world().CheckBox({0, 0, 9}, {1, 1, 0.6f}, Quaternion::Identity(), kAll));
  EXPECT_FALSE(world().CheckBox({0, 0, 8}, {1, 1, 0.6f}, Quaternion::Identity(), kAll));
  // Turned 45 degrees, the same box reaches the wall.
  EXPECT_TRUE(world().CheckBox({0, 0, 8.5f}, {1, 0.2f, 0.8f}, Quaternion::Euler(0, 45, 0), kAll));
  // Covers z = -1 to 11, so it meets the wall and the small box at the origin.
  EXPECT_EQ(world().OverlapBox({0, 0, 5}, {1, 1, 6}, Quaternion::Identity(), kAll).size(), 2u);
  EXPECT_TRUE(world().OverlapBox({0, 0, 5}, {1, 1, 6}, Quaternion::Identity(), 1 << 1).empty());
  // The sphere spans z = 9 to 11 and meets the wall alone.
  EXPECT_EQ(world().OverlapSphere({0, 0, 10}, 1, kAll).size(), 1u);
}

// With some layer pairs ignored, a box query against a body made of several
// colliders still finds it (the query's probe has no layer to look up).
TEST_F(PhysicsWorldTest, ABoxQueryMeetsACompoundBodyWhileLayersAreIgnored) {
  // The crate's own box and the arm's box below make one body of two colliders.
  Rigidbody* body = Crate({0, 0, 5});
  body->SetKinematic(true);
  GameObject* arm = scene.CreateObject("arm", body->transform());
  arm->transform()->SetLocalPosition({3, 0, 0});
  arm->AddComponent<BoxCollider>();
  // Nothing in this scene is on layer 3 or 4. The call only makes the layer table differ from its
  // default, so that it has to be consulted.
  CollisionMatrix::IgnoreLayerCollision(3, 4);
  // Placed on the arm, away from the crate's box at x = 0.
  EXPECT_TRUE(world().CheckBox({3, 0, 5}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), kAll));
  // Spans x = -4 to 4 and so both boxes. The result counts colliders, not bodies, hence 2.
  EXPECT_EQ(world().OverlapBox({0, 0, 5}, {4, 1, 1}, Quaternion::Identity(), kAll).size(), 2u);
  CollisionMatrix::Reset();
}

TEST_F(PhysicsWorldTest, StaticMeshCollidesWithItsTriangles) {
  auto mesh = std::make_shared<MeshData>();
  // A flat 20 m square at y = 0.
  mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
  // The index order of the two good triangles makes the cross product of their first two edges
  // point up. Index 99 is out of range, as there are four vertices, 0 to 3.
  mesh->indices = {0, 2, 1, 0, 3, 2, 0, 1, 99};  // the last triangle is bad and dropped
  GameObject* floor = scene.CreateObject("floor");
  floor->AddComponent<MeshCollider>()->mesh = mesh;
  // A 1 m crate in spite of its name, so it rests with its centre at 0.5.
  Rigidbody* ball = Crate({0, 2, 0});
  Run(2);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  // Comes down at (3, 3), clear of the crate in the middle, to meet the mesh itself.
  auto hit = world().Raycast({3, 5, 3}, {0, -1, 0}, 10, kAll);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0, 1e-3f);
}

TEST_F(PhysicsWorldTest, ContactsReportImpactPointsNormalsAndOwnCollider) {
  Ground();
  // Its underside starts at y = 4.5, so it lands at sqrt(2 * 9.81 * 4.5), about 9.4 m/s, after
  // nearly 1 s. About half of the 50 steps are left for the "stay" events.
  Rigidbody* box = Crate({0, 5, 0}, 2);
  auto* rec = box->gameObject()->AddComponent<Recorder>();
  Run(2);
  ASSERT_EQ(rec->Count("enter"), 1);
  EXPECT_GT(rec->Count("stay"), 10);
  const Collision& c = rec->lastEnter;
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_EQ(c.thisCollider, box->GetComponent<BoxCollider>());
  // The ground has no Rigidbody, so the other side of the contact names none.
  EXPECT_EQ(c.rigidbody, nullptr);
  // The normal points from the ground towards the listener's body. The impact speed below is
  // positive along it, so the relative velocity is the other side's as seen from this body.
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 1e-3f);
  // A fast body sinks in before the step finds it.
  EXPECT_NEAR(c.contacts[0].point.y, 0, 0.2f);
  // Fallen about 4.5 m: close to 9.4 m/s.
  float impact = Vector3::Dot(c.relativeVelocity, c.contacts[0].normal);
  EXPECT_GT(impact, 8.5f);
  EXPECT_LT(impact, 10.5f);
  EXPECT_GT(c.impulse.y, 0);

  // Lifted off by its transform. In 5 steps it falls only about 0.2 m from there, so the old
  // contact ends and no new one can begin.
  box->transform()->SetPosition({0, 10, 0});
  Run(0.2f);
  EXPECT_EQ(rec->Count("exit"), 1);
}

// A bullet crosses many times its size in one step: discrete, it passes
// through a thin wall unheard; swept, it stops at the wall and the wall's
// touch is reported to it once.
TEST_F(PhysicsWorldTest, ASweptBulletHearsTheThinWallItStrikes) {
  struct Shot {
    Rigidbody* bullet;
    Recorder* heard;
  };
  // Sets up one wall and one bullet in a lane of its own at x. The wall is 0.2 m thick, from z =
  // 9.9 to 10.1, and the bullet is 0.1 m long.
  auto shoot = [&](float x, bool swept) {
    Box({x, 0, 10}, {2, 2, 0.2f});
    Rigidbody* bullet = Crate({x, 0, 0}, 0.05f, {0.1f, 0.1f, 0.1f});
    bullet->SetUseGravity(false);
    if (swept) bullet->SetCollisionDetection(CollisionDetection::ContinuousDynamic);
    auto* heard = bullet->gameObject()->AddComponent<Recorder>();
    // At 400 m/s a step of 0.04 s covers 16 m, so the discrete bullet stands at z = 0, then 16,
    // then 32, and at no step overlaps the wall.
    bullet->SetVelocity({0, 0, 400});  // 8 m a step
    return Shot{bullet, heard};
  };
  // Both are fired before the world runs, so they live through the same 5 steps.
  const Shot discrete = shoot(-5, false), swept = shoot(5, true);
  Run(0.2f);
  EXPECT_EQ(discrete.heard->Count("enter"), 0);
  EXPECT_GT(discrete.bullet->transform()->position().z, 20.0f) << "passed through";
  EXPECT_EQ(swept.heard->Count("enter"), 1);
  EXPECT_LT(swept.bullet->transform()->position().z, 10.0f) << "stopped at the wall";
}

// A zone whose listener takes itself out of the world on the first entry
// (a mine going off): the other entries of the same step are not told,
// and nothing reads the removed zone afterwards.
struct Vanisher : Component, ContactListener {
  // Counts entries heard; a second one would mean that the zone was told after it had left.
  int entered = 0;
  void OnTriggerEnter(Collider*, Collider*) override {
    ++entered;
    // Takes the zone out while the step is still handing out events, so the code that sends them
    // must cope with a listener leaving in the middle.
    gameObject()->SetActive(false);
  }
};

TEST_F(PhysicsWorldTest, AZoneThatLeavesTheWorldOnEntryHearsNoMoreOfThatStep) {
  // A 6 m cube around both crates, so both overlap it from the first step on. Without gravity they
  // stay inside for the whole run, which gives a late event every chance to show.
  GameObject* zone = Box({0, 0, 0}, {6, 6, 6});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* vanisher = zone->AddComponent<Vanisher>();
  Rigidbody* a = Crate({-1, 0, 0});
  Rigidbody* b = Crate({1, 0, 0});
  a->SetUseGravity(false);
  b->SetUseGravity(false);
  auto* ra = a->gameObject()->AddComponent<Recorder>();
  auto* rb = b->gameObject()->AddComponent<Recorder>();
  Run(3);
  EXPECT_EQ(vanisher->entered, 1);
  // At most one, since only the first pair may be reported. Whether its crate hears of it is left
  // open: the zone may have been told first and be gone by then.
  EXPECT_LE(ra->Count("trigger enter") + rb->Count("trigger enter"), 1);
}

// The zone spans y = -2 to 2. The crate starts with its underside at 3.5, enters after 1.5 m and
// is out once its centre passes -2.5. Free fall for 2 s covers nearly 20 m, so all three events
// fit in the run.
TEST_F(PhysicsWorldTest, TriggersReportEnterStayAndExitAndDoNotPush) {
  GameObject* zone = Box({0, 0, 0}, {4, 4, 4});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneRec = zone->AddComponent<Recorder>();
  Rigidbody* box = Crate({0, 4, 0});
  auto* rec = box->gameObject()->AddComponent<Recorder>();
  Run(2);
  EXPECT_LT(box->transform()->position().y, -5);  // fell straight through
  EXPECT_EQ(rec->Count("trigger enter"), 1);
  EXPECT_GE(rec->Count("trigger stay"), 1);
  EXPECT_EQ(rec->Count("trigger exit"), 1);
  EXPECT_EQ(zoneRec->Count("trigger enter"), 1);
  // The second argument is the zone's own collider, not the crate's.
  EXPECT_EQ(zoneRec->lastOwn, zone->GetComponent<BoxCollider>());
  EXPECT_EQ(rec->Count("enter"), 0);
}

// Three crates stand over one ground: one is excluded by its pair of colliders, one by its layer,
// and the third by nothing. The third shows that the ground still holds whatever was not excluded.
TEST_F(PhysicsWorldTest, IgnoredPairsAndLayersNeitherCollideNorReport) {
  GameObject* ground = Ground();
  Rigidbody* ghost = Crate({0, 2, 0});
  auto* rec = ghost->gameObject()->AddComponent<Recorder>();
  Physics::IgnoreCollision(ground->GetComponent<BoxCollider>(), ghost->GetComponent<BoxCollider>());
  Rigidbody* other = Crate({3, 2, 0}, 1, {1, 1, 1}, 5);
  CollisionMatrix::IgnoreLayerCollision(0, 5);
  Rigidbody* solid = Crate({-3, 2, 0});
  Run(2);
  EXPECT_LT(ghost->transform()->position().y, -5);
  EXPECT_LT(other->transform()->position().y, -5);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
  EXPECT_EQ(rec->Count("enter"), 0);
}

// Exclusions are per pair, both ways, and go with a destroyed collider
// while the survivor keeps its others.
TEST_F(PhysicsWorldTest, ExclusionsArePerPairAndGoWithTheirColliders) {
  Collider* a = Box({0, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
  Collider* b = Box({5, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
  Collider* c = Box({10, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
  Collider* d = Box({15, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
  // Five calls leave three pairs, a-b, a-c and c-d: order does not matter, and a collider paired
  // with itself is not stored.
  Physics::IgnoreCollision(a, b);
  Physics::IgnoreCollision(b, a);  // the same pair again
  Physics::IgnoreCollision(a, c);
  Physics::IgnoreCollision(c, d);
  Physics::IgnoreCollision(a, a);  // not a pair
  EXPECT_EQ(Physics::IgnoredPairCount(), 3u);
  struct Case {
    Collider *x, *y;
    bool ignored;
  };
  // Asks in both orders, as a pair must read the same from either side.
  const auto check = [](std::initializer_list<Case> cases) {
    for (const Case& k : cases) {
      EXPECT_EQ(Physics::GetIgnoreCollision(k.x, k.y), k.ignored);
      EXPECT_EQ(Physics::GetIgnoreCollision(k.y, k.x), k.ignored);
    }
  };
  check({{a, b, true}, {a, c, true}, {c, d, true}, {a, d, false}, {b, c, false}, {a, a, false}});
  // False takes the exclusion back. It is given as c, a although it was made as a, c.
  Physics::IgnoreCollision(c, a, false);
  check({{a, b, true}, {a, c, false}, {c, d, true}});
  Physics::IgnoreCollision(a, c);
  // Destroying b removes a-b and leaves a-c and c-d, hence 2 below. Later checks must not pass b
  // again, as its pointer is dead.
  scene.DestroyImmediate(b->gameObject());
  check({{a, c, true}, {c, d, true}, {a, d, false}});
  EXPECT_EQ(Physics::IgnoredPairCount(), 2u);
  // Both remaining pairs include c, so none is left.
  scene.DestroyImmediate(c->gameObject());
  check({{a, d, false}});
  EXPECT_EQ(Physics::IgnoredPairCount(), 0u);
}

// While a contact lasts, a listener is heard from the step after it comes
// and no longer once it is switched off or gone, however the object's
// components change around it.
TEST_F(PhysicsWorldTest, ListenersThatComeAndGoDuringAContactAreHeardAccordingly) {
  Ground();
  // Placed with its underside exactly on the ground, so it is in contact from the start.
  Rigidbody* box = Crate({0, 0.5f, 0});
  GameObject* o = box->gameObject();
  // The contact is already under way when the first listener is added, so that one is checked for
  // "stay".
  Run(0.4f);
  auto* first = o->AddComponent<Recorder>();
  Run(0.2f);
  EXPECT_GE(first->Count("stay"), 1);
  struct Case {
    bool enabled;
    bool heard;
  };
  // Off, on and off again, so the listener is switched in both directions during the same contact
  // and ends switched off.
  for (const Case& k : {Case{false, false}, Case{true, true}, Case{false, false}}) {
    first->SetEnabled(k.enabled);
    // Emptied each round, so that what is found afterwards was heard with this setting.
    first->log.clear();
    Run(0.2f);
    EXPECT_EQ(!first->log.empty(), k.heard) << k.enabled;
  }
  // The last component goes and another takes its place in the same frame.
  scene.Destroy(first);
  // Destroy takes effect at the end of the frame. After this call, first must not be used.
  scene.EndFrame();
  auto* second = o->AddComponent<Recorder>();
  Run(0.2f);
  EXPECT_GE(second->Count("stay"), 1);
  // One that hears nothing comes after it; the listener still hears, and a
  // listener added after that one hears too.
  o->AddComponent<Quiet>();
  auto* third = o->AddComponent<Recorder>();
  second->log.clear();
  Run(0.2f);
  EXPECT_GE(second->Count("stay"), 1);
  EXPECT_GE(third->Count("stay"), 1);
  // Takes out the listener that sits before the silent component and the third one; the last in
  // the row must still be heard.
  scene.Destroy(second);
  scene.EndFrame();
  third->log.clear();
  Run(0.2f);
  EXPECT_GE(third->Count("stay"), 1);
}

TEST_F(PhysicsWorldTest, IgnoringAPairInContactStopsItAtOnce) {
  GameObject* ground = Ground();
  Rigidbody* box = Crate({0, 0.5f, 0});
  Run(1);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
  Physics::IgnoreCollision(ground->GetComponent<BoxCollider>(), box->GetComponent<BoxCollider>());
  // A body at rest may be asleep, and a sleeping body would stay where it is even though nothing
  // holds it any more.
  box->WakeUp();
  Run(1);
  EXPECT_LT(box->transform()->position().y, -1);
  Physics::IgnoreCollision(ground->GetComponent<BoxCollider>(), box->GetComponent<BoxCollider>(),
                           false);
  box->transform()->SetPosition({0, 2, 0});
  // After 1 s of falling it moves at almost 10 m/s. Moving the object does not stop that, so the
  // speed is cleared before it is dropped again.
  box->SetVelocity({});
  Run(2);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
}

// One way of applying the same push, with the speed it should give.
struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // after one step, 10 units on a 2 kg body
};

TEST_F(PhysicsWorldTest, ForceModesChangeVelocityAsTheyShould) {
  // Force divides by the mass and is spread over the step: 10 / 2 * 0.04 = 0.2. Acceleration
  // leaves the mass out: 0.4. Impulse leaves the time out: 5. VelocityChange leaves out both: 10.
  const ForceCase cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
                             {ForceMode::Acceleration, 10.0f * kStep},
                             {ForceMode::Impulse, 10.0f / 2},
                             {ForceMode::VelocityChange, 10.0f}};
  float x = 0;
  for (const ForceCase& c : cases) {
    // Moves x on by 10 for each case, because the earlier bodies stay in the world and must not
    // touch the new one.
    Rigidbody* body = Crate({x += 10, 50, 0}, 2);
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->AddForce({10, 0, 0}, c.mode);
    world().Step(kStep);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
  }
}

TEST_F(PhysicsWorldTest, ForcesAtAPointAndTorquesTurnTheBody) {
  Rigidbody* body = Crate({0, 50, 0}, 1);
  body->SetUseGravity(false);
  // The turning effect is the offset crossed with the push: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
  // The 1 N s impulse on 1 kg also gives the centre 1 m/s along z.
  body->AddForceAtPosition({0, 0, 1}, body->transform()->position() + Vector3{1, 0, 0},
                           ForceMode::Impulse);
  world().Step(kStep);
  EXPECT_NEAR(body->velocity().z, 1, 1e-3f);
  EXPECT_LT(body->angularVelocity().y, -0.1f);  // pushed +z at +x: turns about -y

  Rigidbody* spun = Crate({10, 50, 0}, 1);
  spun->SetUseGravity(false);
  spun->SetAngularDrag(0);
  spun->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  world().Step(kStep);
  EXPECT_NEAR(spun->angularVelocity().y, 2, 1e-3f);
  // No step follows, so the change must show in the velocity at once. The body has turned by about
  // 2 * 0.04 = 0.08 rad, so its own z is no longer the world's, and the length is checked instead
  // of one axis.
  spun->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
  EXPECT_GT(spun->velocity().Magnitude(), 2.9f);
}

TEST_F(PhysicsWorldTest, DragTakesItsShareEachStep) {
  Rigidbody* body = Crate({0, 50, 0});
  body->SetUseGravity(false);
  body->SetDrag(5);
  body->SetVelocity({10, 0, 0});
  world().Step(kStep);
  // Each step keeps 1 - drag * step of the speed: 1 - 5 * 0.04 = 0.8, so 10 becomes 8.
  EXPECT_NEAR(body->velocity().x, 10 * (1 - 5 * kStep), 0.01f);
  // 100 * 0.04 = 4 would leave a share of -3 and throw the body backwards, so the share has to
  // stop at 0.
  body->SetDrag(100);  // more than a step can take: stops
  world().Step(kStep);
  EXPECT_NEAR(body->velocity().x, 0, 1e-4f);
}

TEST_F(PhysicsWorldTest, CentreOfMassIsTheMiddleOfTheCollidersUntilSet) {
  Rigidbody* body = Crate({0, 50, 0});
  body->SetUseGravity(false);
  GameObject* weight = scene.CreateObject("weight", body->transform());
  weight->transform()->SetLocalPosition({2, 0, 0});
  weight->AddComponent<BoxCollider>();
  // The boxes are centred at x = 0 and x = 2, so the middle is 1. The body is unturned at x = 0,
  // which makes the local and the world value agree.
  EXPECT_NEAR(body->centerOfMass().x, 1, 1e-3f);
  EXPECT_NEAR(body->worldCenterOfMass().x, 1, 1e-3f);
  // Replaces the computed centre: 1 m below an object at y = 50 is 49 in the world.
  body->SetCenterOfMass({0, -1, 0});
  EXPECT_NEAR(body->worldCenterOfMass().y, 49, 1e-3f);
  // The object stays where it is put.
  EXPECT_NEAR(body->transform()->position().y, 50, 1e-4f);
  world().Step(kStep);
  EXPECT_NEAR(body->transform()->position().y, 50, 1e-4f);
}

TEST_F(PhysicsWorldTest, KinematicBodiesStayWhereTheGamePutsThem) {
  Ground();
  Rigidbody* lift = Crate({0, 3, 0});
  // A kinematic body takes no gravity: it hangs at 3 m over the ground for 25 steps.
  lift->SetKinematic(true);
  Run(1);
  EXPECT_NEAR(lift->transform()->position().y, 3, 1e-4f);
  // The target is taken up by the steps that follow, so the position is read after running.
  lift->MovePosition({0, 4, 0});
  Run(0.2f);
  EXPECT_NEAR(lift->transform()->position().y, 4, 1e-4f);
}

TEST_F(PhysicsWorldTest, FixedJointHoldsUntilItsBreakForce) {
  Rigidbody* hung = Crate({0, 10, 0}, 1);
  auto* rec = hung->gameObject()->AddComponent<Recorder>();
  // No connected body is set, so the crate is held to its place in the world.
  auto* joint = hung->gameObject()->AddComponent<FixedJoint>();
  joint->breakForce = 50;  // holds 1 kg (9.8 N)
  Run(1);
  EXPECT_NEAR(hung->transform()->position().y, 10, 0.05f);
  EXPECT_EQ(rec->Count("joint break"), 0);
  hung->SetMass(20);  // now 196 N
  Run(1);
  EXPECT_EQ(rec->Count("joint break"), 1);
  // Once the joint has gone the crate falls for the rest of the second, well over the 1 m asked
  // for here.
  EXPECT_LT(hung->transform()->position().y, 9);
  // The broken joint is taken off its object at the end of the frame, so it is looked up only
  // after this.
  scene.EndFrame();
  EXPECT_EQ(hung->GetComponent<FixedJoint>(), nullptr);
}

TEST_F(PhysicsWorldTest, SpringJointPullsABodyBackToItsRest) {
  Rigidbody* anchor = Crate({0, 10, 0}, 1);
  anchor->SetKinematic(true);
  Rigidbody* bob = Crate({3, 10, 0}, 1);
  bob->SetUseGravity(false);
  auto* spring = bob->gameObject()->AddComponent<SpringJoint>();
  spring->connectedBody = anchor;
  spring->spring = 50;
  spring->damper = 5;
  // One step with the bob still 3 m out lets the joint take that distance as its rest. Moving the
  // bob before it would change what it returns to.
  world().Step(kStep);
  bob->transform()->SetPosition({5, 10, 0});
  // With 50 of spring and 5 of damper on 1 kg, the swing shrinks as exp(-2.5 t), so after 4 s
  // almost nothing is left of the 2 m offset.
  Run(4);
  EXPECT_NEAR(bob->transform()->position().x, 3, 0.1f);
}

TEST_F(PhysicsWorldTest, RewoundBodiesAnswerQueriesAtTheirPastPose) {
  Rigidbody* target = Crate({10, 0, 0});
  target->SetKinematic(true);
  EXPECT_FALSE(world().Raycast({0, 0, -5}, {0, 0, 1}, 10, kAll));
  {
    // The rewound pose lasts as long as this object. The braces end it before the last two rays,
    // which must find the target back at x = 10.
    RewindScope rewind(world());
    rewind.Rewind(target, {0, 0, 0}, Quaternion::Identity());
    auto hit = world().Raycast({0, 0, -5}, {0, 0, 1}, 10, kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, target);
    EXPECT_NEAR(target->transform()->position().x, 10, 1e-4f);  // the object never moved
  }
  EXPECT_FALSE(world().Raycast({0, 0, -5}, {0, 0, 1}, 10, kAll));
  EXPECT_TRUE(world().Raycast({10, 0, -5}, {0, 0, 1}, 10, kAll));
}

// A body whose colliders sit on child objects, as a character's do: moved
// by its object it keeps what it touches, and queries see its children where
// they are now, turned in place or moved within the body.
TEST_F(PhysicsWorldTest, ABodyMovedWithItsChildCollidersKeepsItsContactsAndAnswersWhereItIs) {
  Ground();
  GameObject* root = scene.CreateObject("character");
  // The root stands 1 cm up and the body box's centre is 0.5 above it, so the box starts just
  // clear of the ground and the first contact is made during the run.
  root->transform()->SetPosition({0, 0.01f, 0});
  root->AddComponent<Rigidbody>()->SetFreezeRotation(true);
  auto* rec = root->AddComponent<Recorder>();
  GameObject* body = scene.CreateObject("body", root->transform());
  body->transform()->SetLocalPosition({0, 0.5f, 0});
  body->AddComponent<BoxCollider>()->size = {1, 1, 1};
  GameObject* arm = scene.CreateObject("arm", root->transform());
  arm->transform()->SetLocalPosition({0, 1.5f, 0});
  arm->AddComponent<BoxCollider>()->size = {2, 0.2f, 0.2f};  // along x
  Run(1);
  ASSERT_EQ(rec->Count("enter"), 1);

  // Walked across the ground by its object, a step at a time: the same
  // contact all along.
  for (int i = 1; i <= 100; ++i) {
    // The height comes from the simulation and only x is set, so the walk neither lifts the box
    // off the ground nor presses it in. Each step moves it 0.1 m, ending at x = 10.
    const Vector3 at = root->transform()->position();
    root->transform()->SetPosition({0.1f * static_cast<float>(i), at.y, 0});
    world().Step(kStep);
  }
  EXPECT_EQ(rec->Count("enter"), 1);
  EXPECT_EQ(rec->Count("exit"), 0);
  auto down = world().Raycast({10, 5, 0}, {0, -1, 0}, 10, kAll);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->collider, arm->GetComponent<Collider>());
  // The arm's centre is at about 1.5 and it is 0.2 thick, so its top is at 1.6.
  EXPECT_NEAR(down->point.y, 1.6f, 0.05f);
  // Looks down where the walk began. It ends at y = 0.5, above the ground, so a hit could only be
  // a collider left behind.
  EXPECT_FALSE(world().Raycast({0, 5, 0}, {0, -1, 0}, 4.5f, kAll));

  // The arm turned a quarter about y where it is: it reaches along z now.
  const Vector3 across{9, 1.5f, 0.8f};
  // Runs along z = 0.8, while the unturned arm reaches only 0.1 to either side in z.
  EXPECT_FALSE(world().Raycast(across, {1, 0, 0}, 2, kAll));
  arm->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  // Comes from z = -3 along the turned arm and meets its end at -1, half of its 2 m length.
  auto turned = world().Raycast({10, 1.5f, -3}, {0, 0, 1}, 10, kAll);
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->point.z, -1, 0.05f);
  EXPECT_EQ(turned->collider, arm->GetComponent<Collider>());

  // Moved up within the body.
  arm->transform()->SetLocalPosition({0, 3, 0});
  auto raised = world().Raycast({10, 6, 0}, {0, -1, 0}, 10, kAll);
  ASSERT_TRUE(raised);
  EXPECT_NEAR(raised->point.y, 3.1f, 0.05f);
  EXPECT_FALSE(world().Raycast({8, 1.5f, -3}, {0, 0, 1}, 10, kAll));
}

TEST_F(PhysicsWorldTest, RemovedBodiesAndCollidersLeaveTheWorld) {
  Rigidbody* body = Crate({0, 0, 5});
  EXPECT_EQ(world().bodyCount(), 1);
  EXPECT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  scene.DestroyImmediate(body->gameObject());
  // Both counts drop at once, with no step in between.
  EXPECT_EQ(world().bodyCount(), 0);
  EXPECT_EQ(world().colliderCount(), 0);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, 10, kAll));
  // A step in a world just emptied must still run.
  world().Step(kStep);
}

}  // namespace
}  // namespace qw::engine
