// The scene's passes visit only the components that have something to do in
// them, and changes made during a pass land as they did when every object
// was walked.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Scene.h"

namespace qw::engine {
namespace {

using Log = std::vector<std::string>;

// Logs its phases and runs a step of the test's in one of them.
struct Actor : Component {
  Log* log;
  std::string id;
  std::function<void()> onUpdate, onFixedUpdate, onLateUpdate;
  Actor(Log* l, std::string i) : log(l), id(std::move(i)) {}
  void Start() override { log->push_back(id + ".Start"); }
  void Update() override {
    log->push_back(id + ".Update");
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void FixedUpdate() override {
    log->push_back(id + ".FixedUpdate");
    if (onFixedUpdate) std::exchange(onFixedUpdate, nullptr)();
  }
  void LateUpdate() override {
    log->push_back(id + ".LateUpdate");
    if (onLateUpdate) std::exchange(onLateUpdate, nullptr)();
  }
};

// Overrides one phase each, some out of reach of the scene, some inherited.
struct OnlyLate : Component {
  Log* log;
  explicit OnlyLate(Log* l) : log(l) {}

 private:
  void LateUpdate() override { log->push_back("late"); }
};
struct OnlyStart : Component {
  Log* log;
  explicit OnlyStart(Log* l) : log(l) {}
  void Start() override { log->push_back("start"); }
};
struct UpdatesPublicly : Component {
  Log* log;
  explicit UpdatesPublicly(Log* l) : log(l) {}
  void Update() override { log->push_back("update"); }
};
struct InheritsUpdate : UpdatesPublicly {
  using UpdatesPublicly::UpdatesPublicly;
};
struct Quiet : Component {};

Log Frame(Scene& scene, Log& log) {
  log.clear();
  scene.FixedUpdate();
  scene.Update();
  scene.LateUpdate();
  scene.EndFrame();
  return log;
}

TEST(ScenePhases, VisitsEachClassInThePhasesItOverrides) {
  Log log;
  Scene scene;
  GameObject* o = scene.CreateObject("o");
  o->AddComponent<Quiet>();
  o->AddComponent<OnlyLate>(&log);
  o->AddComponent<OnlyStart>(&log);
  o->AddComponent<InheritsUpdate>(&log);
  // The first frame starts them all (FixedUpdate comes before Start).
  EXPECT_EQ(Frame(scene, log), (Log{"start", "update", "late"}));
  EXPECT_EQ(Frame(scene, log), (Log{"update", "late"}));
  // A component that only starts leaves the lists, and a destroyed one goes
  // with its entries.
  scene.Destroy(o->GetComponent<InheritsUpdate>());
  EXPECT_EQ(Frame(scene, log), (Log{"late"}));
  EXPECT_EQ(Frame(scene, log), (Log{"late"}));
}

// Each case acts from a's phase on b (a later object), on c (an earlier one),
// or on the same object; what runs afterwards in that frame and the next.
struct PassCase {
  const char* name;
  bool lateStartsDisabled;
  std::function<void(Scene&, GameObject* early, GameObject* mine, GameObject* late, Log&)> act;
  Log frame;  // the frame in which a acts (a acts in its Update)
  Log next;
};

TEST(ScenePhases, ChangesDuringAPassLandAsTheyAlwaysHave) {
  const PassCase cases[] = {
      {"disable a later one",
       false,
       [](Scene&, GameObject*, GameObject*, GameObject* late, Log&) {
         late->GetComponent<Actor>()->SetEnabled(false);
       },
       {"e.FixedUpdate", "a.FixedUpdate", "l.FixedUpdate", "e.Update", "a.Update", "e.LateUpdate",
        "a.LateUpdate"},
       {"e.FixedUpdate", "a.FixedUpdate", "e.Update", "a.Update", "e.LateUpdate", "a.LateUpdate"}},
      {"destroy a later one",
       false,
       [](Scene& s, GameObject*, GameObject*, GameObject* late, Log&) {
         s.Destroy(late->GetComponent<Actor>());
       },
       {"e.FixedUpdate", "a.FixedUpdate", "l.FixedUpdate", "e.Update", "a.Update", "e.LateUpdate",
        "a.LateUpdate"},
       {"e.FixedUpdate", "a.FixedUpdate", "e.Update", "a.Update", "e.LateUpdate", "a.LateUpdate"}},
      {"destroy its own object",
       false,
       [](Scene& s, GameObject*, GameObject* mine, GameObject*, Log&) { s.Destroy(mine); },
       {"e.FixedUpdate", "a.FixedUpdate", "l.FixedUpdate", "e.Update", "a.Update", "l.Update",
        "e.LateUpdate", "l.LateUpdate"},
       {"e.FixedUpdate", "l.FixedUpdate", "e.Update", "l.Update", "e.LateUpdate", "l.LateUpdate"}},
      {"deactivate an earlier one and enable a later one",
       true,
       [](Scene&, GameObject* early, GameObject*, GameObject* late, Log&) {
         early->SetActive(false);
         late->GetComponent<Actor>()->SetEnabled(true);
       },
       {"e.FixedUpdate", "a.FixedUpdate", "e.Update", "a.Update", "l.Update", "a.LateUpdate",
        "l.LateUpdate"},
       {"a.FixedUpdate", "l.FixedUpdate", "a.Update", "l.Update", "a.LateUpdate", "l.LateUpdate"}},
      {"add to itself, to an earlier and to a later object, and make one",
       false,
       [](Scene& s, GameObject* early, GameObject* mine, GameObject* late, Log& log) {
         mine->AddComponent<Actor>(&log, "a2");
         early->AddComponent<Actor>(&log, "e2");
         late->AddComponent<Actor>(&log, "l2");
         s.CreateObject("n")->AddComponent<Actor>(&log, "n");
       },
       {"e.FixedUpdate", "a.FixedUpdate", "l.FixedUpdate", "e.Update", "a.Update", "a2.Start",
        "a2.Update", "l.Update", "l2.Start", "l2.Update", "e.LateUpdate", "a.LateUpdate",
        "a2.LateUpdate", "l.LateUpdate", "l2.LateUpdate"},
       {"e.FixedUpdate", "a.FixedUpdate", "a2.FixedUpdate", "l.FixedUpdate", "l2.FixedUpdate",
        "e.Update",      "e2.Start",      "e2.Update",      "a.Update",      "a2.Update",
        "l.Update",      "l2.Update",     "n.Start",        "n.Update",      "e.LateUpdate",
        "e2.LateUpdate", "a.LateUpdate",  "a2.LateUpdate",  "l.LateUpdate",  "l2.LateUpdate",
        "n.LateUpdate"}},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log log;
    Scene scene;
    GameObject* early = scene.CreateObject("early");
    GameObject* mine = scene.CreateObject("mine");
    GameObject* late = scene.CreateObject("late");
    early->AddComponent<Actor>(&log, "e");
    Actor* a = mine->AddComponent<Actor>(&log, "a");
    Actor* l = late->AddComponent<Actor>(&log, "l");
    Frame(scene, log);  // all started
    if (c.lateStartsDisabled) l->SetEnabled(false);
    a->onUpdate = [&] { c.act(scene, early, mine, late, log); };
    EXPECT_EQ(Frame(scene, log), c.frame);
    EXPECT_EQ(Frame(scene, log), c.next);
  }
}

TEST(ScenePhases, ChangesDuringFixedAndLateUpdateLandAsTheyAlwaysHave) {
  Log log;
  Scene scene;
  GameObject* o = scene.CreateObject("o");
  Actor* a = o->AddComponent<Actor>(&log, "a");
  Actor* b = o->AddComponent<Actor>(&log, "b");
  Actor* c = scene.CreateObject("p")->AddComponent<Actor>(&log, "c");
  Frame(scene, log);
  // Deactivating its own object in FixedUpdate does not stop the rest of
  // that object's components in the same pass; a disabled later one is.
  a->onFixedUpdate = [&] {
    c->SetEnabled(false);
    o->SetActive(false);
  };
  EXPECT_EQ(Frame(scene, log), (Log{"a.FixedUpdate", "b.FixedUpdate"}));
  o->SetActive(true);
  c->SetEnabled(true);
  // One added in LateUpdate waits for its Start in the next Update.
  a->onLateUpdate = [&] { o->AddComponent<Actor>(&log, "d"); };
  EXPECT_EQ(Frame(scene, log),
            (Log{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update", "b.Update",
                 "c.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
  EXPECT_EQ(Frame(scene, log), (Log{"a.FixedUpdate", "b.FixedUpdate", "c.FixedUpdate", "a.Update",
                                    "b.Update", "d.Start", "d.Update", "c.Update", "a.LateUpdate",
                                    "b.LateUpdate", "d.LateUpdate", "c.LateUpdate"}));
}

// Takes its object's children out from under it when it wakes.
struct Adopter : Component {
  void Awake() override {
    for (Transform* child : std::vector<Transform*>(transform()->children()))
      child->SetParent(nullptr);
  }
};
struct Waker : Component {
  Log* log;
  explicit Waker(Log* l) : log(l) {}
  void Awake() override { log->push_back("Awake"); }
  void OnEnable() override { log->push_back("OnEnable"); }
  void Update() override { log->push_back("Update"); }
};

TEST(ScenePhases, OneMovedOutDuringItsParentsActivationIsActivatedToo) {
  Log log;
  Scene scene;
  GameObject* parent = scene.CreateObject("parent");
  parent->SetActive(false);
  parent->AddComponent<Adopter>();
  GameObject* child = scene.CreateObject("child", parent->transform());
  child->AddComponent<Waker>(&log);
  parent->SetActive(true);
  EXPECT_EQ(child->transform()->parent(), nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_EQ(log, (Log{"Awake", "OnEnable"}));
  EXPECT_EQ(Frame(scene, log), (Log{"Update"}));
}

TEST(ScenePhases, ActivityInTheHierarchyFollowsEveryChange) {
  Scene scene;
  GameObject* a = scene.CreateObject("a");
  GameObject* b = scene.CreateObject("b", a->transform());
  GameObject* c = scene.CreateObject("c", b->transform());
  GameObject* d = scene.CreateObject("d");
  auto active = [&] {
    return std::vector<bool>{a->activeInHierarchy(), b->activeInHierarchy(), c->activeInHierarchy(),
                             d->activeInHierarchy()};
  };
  using V = std::vector<bool>;
  EXPECT_EQ(active(), (V{true, true, true, true}));
  a->SetActive(false);
  EXPECT_EQ(active(), (V{false, false, false, true}));
  c->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(active(), (V{true, true, false, true}));
  d->SetActive(false);
  b->transform()->SetParent(d->transform());
  EXPECT_EQ(active(), (V{true, false, false, false}));
  c->SetActive(true);
  EXPECT_EQ(active(), (V{true, false, false, false}));
  b->transform()->SetParent(nullptr);
  EXPECT_EQ(active(), (V{true, true, true, false}));
  GameObject* e = scene.CreateObject("e", d->transform());  // made under an inactive one
  EXPECT_FALSE(e->activeInHierarchy());
  d->SetActive(true);
  EXPECT_TRUE(e->activeInHierarchy());
}

}  // namespace
}  // namespace qw::engine
