/*
 * Builds small scenes and checks how the object tree, handles, component callbacks and cached
 * poses behave as objects move, switch off and go away. Destroy only marks an object, and EndFrame
 * removes it, so many checks look both before and after that call; DestroyImmediate removes it at
 * once. Callback order is read from a log that the probe components write to, and which the tests
 * clear between steps.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"

namespace qw::engine {
namespace {

std::vector<std::string> Names(const std::vector<Transform*>& list) {
  std::vector<std::string> out;
  for (auto* t : list) out.push_back(t->gameObject()->name());
  return out;
}

// Asks each child for its own index, so that it can be held against the child's place in the list.
std::vector<int> Indices(const std::vector<Transform*>& list) {
  std::vector<int> out;
  for (auto* t : list) out.push_back(t->GetSiblingIndex());
  return out;
}

TEST(Hierarchy, SiblingOrderFollowsInsertMoveAndRemoval) {
  Scene scene;
  GameObject* root = scene.CreateObject("root");
  GameObject* a = scene.CreateObject("a", root->transform());
  GameObject* b = scene.CreateObject("b", root->transform());
  GameObject* c = scene.CreateObject("c", root->transform());
  EXPECT_EQ(Names(root->transform()->children()), (std::vector<std::string>{"a", "b", "c"}));

  // Moving c to the front shifts the others up by one: a goes from 0 to 1 and b from 1 to 2.
  c->transform()->SetSiblingIndex(0);
  EXPECT_EQ(Names(root->transform()->children()), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(Indices(root->transform()->children()), (std::vector<int>{0, 1, 2}));

  a->transform()->SetAsLastSibling();
  EXPECT_EQ(Names(root->transform()->children()), (std::vector<std::string>{"c", "b", "a"}));

  GameObject* other = scene.CreateObject("other");
  // Leaving closes the gap behind b, so a drops from 2 to 1, and b starts again at 0 under its new
  // parent.
  b->transform()->SetParent(other->transform());
  EXPECT_EQ(Names(root->transform()->children()), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(Indices(root->transform()->children()), (std::vector<int>{0, 1}));
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 0);

  // Destruction is deferred: the child stays listed until the frame ends.
  scene.Destroy(c);
  EXPECT_EQ(root->transform()->childCount(), 2);
  scene.EndFrame();
  EXPECT_EQ(Names(root->transform()->children()), (std::vector<std::string>{"a"}));
  EXPECT_EQ(a->transform()->GetSiblingIndex(), 0);
  EXPECT_EQ(Names(scene.roots()), (std::vector<std::string>{"root", "other"}));
  EXPECT_EQ(root->transform()->Find("a"), a->transform());
}

TEST(Hierarchy, ReparentingKeepsWorldPoseAndRefusesCycles) {
  Scene scene;
  GameObject* p = scene.CreateObject("p");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  GameObject* c = scene.CreateObject("c");
  c->transform()->SetPosition({10, 0, 5});
  // The world position is kept and the local one worked out anew. The child lies 5 along world z
  // from p; with p turned 90 degrees, its own x axis points along world -z, so local x is -5.
  c->transform()->SetParent(p->transform());
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.z, 5, 1e-4);
  EXPECT_NEAR(c->transform()->localPosition().x, -5, 1e-4);  // forward of p is +x
  p->transform()->SetParent(c->transform());                 // would be a cycle
  EXPECT_EQ(p->transform()->parent(), nullptr);
}

TEST(Handles, ReadAsGoneOnlyAfterTheFrameEnds) {
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  GameObject* child = scene.CreateObject("child", parent->transform());
  Handle<GameObject> hp(parent), hc(child);
  Handle<Transform> ht(child->transform());
  scene.Destroy(parent);
  // Destroy marks parent and child at once, but handles still read as alive until EndFrame. Code
  // running later in the same frame can therefore still use them.
  EXPECT_TRUE(hp);
  EXPECT_TRUE(parent->destroyed());
  EXPECT_TRUE(child->destroyed());
  scene.Destroy(child);  // already going with its parent: harmless
  scene.EndFrame();
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(ht);
  EXPECT_EQ(scene.objectCount(), 0u);
}

struct Recorder : Component {
  // Borrowed, not owned. The tests declare the vector before the scene, so it outlives every
  // component that writes to it.
  std::vector<std::string>* log;
  std::string id;
  Recorder(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
  void Awake() override { log->push_back(id + ".Awake"); }
  void OnEnable() override { log->push_back(id + ".OnEnable"); }
  void Start() override { log->push_back(id + ".Start"); }
  void Update() override { log->push_back(id + ".Update"); }
  void FixedUpdate() override { log->push_back(id + ".FixedUpdate"); }
  void LateUpdate() override { log->push_back(id + ".LateUpdate"); }
  void OnDisable() override { log->push_back(id + ".OnDisable"); }
  void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
};

TEST(Lifecycle, RunsInOrder) {
  std::vector<std::string> log;
  Scene scene;
  GameObject* o = scene.CreateObject("o");
  // Awake and OnEnable run inside AddComponent; Start waits for the first Update and runs just
  // before it.
  o->AddComponent<Recorder>(&log, "r");
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  log.clear();
  scene.FixedUpdate();  // not started yet: no FixedUpdate
  scene.Update();
  scene.LateUpdate();
  scene.FixedUpdate();
  EXPECT_EQ(log,
            (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate", "r.FixedUpdate"}));
  log.clear();
  // Switching off and on is logged at once, and the Update between them adds nothing. Coming back
  // gives only OnEnable, not a second Awake or Start.
  o->SetActive(false);
  scene.Update();
  o->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
  log.clear();
  scene.Destroy(o);
  scene.Update();  // a destroyed object no longer updates
  scene.EndFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST(Lifecycle, InactiveObjectAwakesWhenFirstActivated) {
  std::vector<std::string> log;
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  // With the parent off, adding a component to the child logs nothing. Awake is put off until the
  // parent is switched on, and then comes before OnEnable.
  parent->SetActive(false);
  GameObject* child = scene.CreateObject("child", parent->transform());
  child->AddComponent<Recorder>(&log, "c");
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

struct OrderProbe : Component {
  std::vector<std::string>* log;
  explicit OrderProbe(std::vector<std::string>* l) : log(l) {}
  GameObject* destroyOnUpdate = nullptr;
  void Update() override {
    // Logs before destroying, so the object that asks for the destruction still counts as updated
    // in that frame.
    log->push_back(gameObject()->name());
    if (destroyOnUpdate) scene()->Destroy(destroyOnUpdate);
  }
};

// Runs one whole frame and returns the names in update order. EndFrame is included so that
// deferred destructions are finished before the next call.
std::vector<std::string> UpdateOrder(Scene& scene, std::vector<std::string>& log) {
  log.clear();
  scene.Update();
  scene.EndFrame();
  return log;
}

TEST(Lifecycle, DestructionKeepsTheUpdateOrderOfTheRest) {
  std::vector<std::string> log;
  Scene scene;
  std::vector<GameObject*> o;
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
    o.push_back(scene.CreateObject(name));
    o.back()->AddComponent<OrderProbe>(&log);
  }
  using Order = std::vector<std::string>;
  EXPECT_EQ(UpdateOrder(scene, log), (Order{"a", "b", "c", "d", "e", "f", "g"}));

  // Deferred, from outside and during the phase (one not yet updated this
  // frame is skipped), then at once between frames.
  scene.Destroy(o[1]);
  // c updates before e, so e is already marked when its turn comes and is skipped in that same
  // frame. With b destroyed beforehand, five of the seven remain.
  o[2]->GetComponent<OrderProbe>()->destroyOnUpdate = o[4];
  EXPECT_EQ(UpdateOrder(scene, log), (Order{"a", "c", "d", "f", "g"}));
  // The target was removed at the end of that frame, so the pointer must be cleared before c
  // updates again.
  o[2]->GetComponent<OrderProbe>()->destroyOnUpdate = nullptr;
  // Takes effect without EndFrame: the count drops from 5 to 4 straight away. The new h then joins
  // at the end of the order.
  scene.DestroyImmediate(o[0]);
  EXPECT_EQ(scene.objectCount(), 4u);
  scene.CreateObject("h")->AddComponent<OrderProbe>(&log);
  EXPECT_EQ(UpdateOrder(scene, log), (Order{"c", "d", "f", "g", "h"}));

  // Many immediate destructions close up on their own, still in order.
  for (int i = 0; i < 200; ++i) scene.CreateObject("x")->AddComponent<OrderProbe>(&log);
  // Collected first and destroyed afterwards, because destroying a root changes the list being
  // walked.
  std::vector<GameObject*> extra;
  for (auto* t : scene.roots())
    if (t->gameObject()->name() == "x") extra.push_back(t->gameObject());
  for (auto* x : extra) scene.DestroyImmediate(x);
  EXPECT_EQ(scene.objectCount(), 5u);
  EXPECT_EQ(scene.FindObjectsOfType<OrderProbe>().size(), 5u);
  EXPECT_EQ(UpdateOrder(scene, log), (Order{"c", "d", "f", "g", "h"}));
}

}  // namespace
}  // namespace qw::engine

namespace qw::engine {
namespace {

// The world pose is cached: every change above a transform must reach it.
TEST(Hierarchy, CachedWorldPoseFollowsEveryChangeAbove) {
  Scene scene;
  GameObject* a = scene.CreateObject("a");
  GameObject* b = scene.CreateObject("b", a->transform());
  GameObject* c = scene.CreateObject("c", b->transform());
  c->transform()->SetLocalPosition({0, 0, 1});
  // Reading the position after each change matters: it fills the cache, so a later change above
  // that failed to reach c would show as a stale value.
  EXPECT_EQ(c->transform()->position(), (Vector3{0, 0, 1}));
  a->transform()->SetLocalPosition({5, 0, 0});
  EXPECT_EQ(c->transform()->position(), (Vector3{5, 0, 1}));
  // Doubles c's local offset of 1 along z to 2. The rotation of a below then swings that offset
  // onto x, giving 5 + 2 = 7.
  b->transform()->SetLocalScale({2, 2, 2});
  EXPECT_EQ(c->transform()->position(), (Vector3{5, 0, 2}));
  a->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  Vector3 p = c->transform()->position();
  EXPECT_NEAR(p.x, 7, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  GameObject* d = scene.CreateObject("d");
  d->transform()->SetPosition({-1, 0, 0});
  // The local (0, 0, 1) is kept and now counts from d, without the scale and rotation of the old
  // parents: (-1, 0, 0) + (0, 0, 1).
  c->transform()->SetParent(d->transform(), false);  // keeps local pose
  EXPECT_EQ(c->transform()->position(), (Vector3{-1, 0, 1}));
  a->transform()->SetLocalPosition({100, 0, 0});  // no longer above c
  EXPECT_EQ(c->transform()->position(), (Vector3{-1, 0, 1}));
}

}  // namespace
}  // namespace qw::engine
