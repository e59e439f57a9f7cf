/*
 * Drives FrameLoop from a simulated clock, so fixed steps, physics and routine waits can be
 * checked by exact frame counts whatever the machine's speed. Frames moves the clock and ticks the
 * loop; with its default 0.02 s and a fixed step of 0.04 s, two frames make one step at time scale
 * 1. Time is a global shared with other tests, which is why the fixture installs its clock in
 * SetUp and puts a steady one back in TearDown. Counter records the fixed steps and Runner the
 * order in which its routines resume.
 */
#include <gtest/gtest.h>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/FrameLoop.h"

namespace qw::engine {
namespace {

// A frame loop on a simulated clock; Frame() advances it by dt and ticks.
class SimulatedLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Get().UseClock(clock);
    Time::Get().SetFixedDeltaTime(0.04f);
    // 50 frames a second is the same 0.02 s that Frames advances by default.
    loop.SetTargetFrameRate(50);
    loop.Tick();  // first frame: zero time
  }
  void TearDown() override { Time::Get().UseClock(std::make_shared<SteadyClock>()); }
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) {
      // The clock moves first, so the tick that follows sees dt as its elapsed time.
      clock->Advance(dt);
      loop.Tick();
    }
  }
  std::shared_ptr<SimulatedClock> clock = std::make_shared<SimulatedClock>();
  // Declared before loop, which holds its address: the scene is built first and destroyed last.
  Scene scene;
  FrameLoop loop{&scene};
};

struct Counter : Component {
  int fixed = 0;
  void FixedUpdate() override { ++fixed; }
};

TEST_F(SimulatedLoop, FixedStepsFollowGameTime) {
  auto* c = scene.CreateObject("c")->AddComponent<Counter>();
  Frames(1);  // Start runs in Update; fixed steps count from here
  c->fixed = 0;
  Frames(100);  // 2 s at 50 frames a second, 0.04 s steps
  EXPECT_EQ(c->fixed, 50);
  Time::Get().SetTimeScale(0.5f);
  c->fixed = 0;
  Frames(100);  // 1 s of game time
  EXPECT_EQ(c->fixed, 25);
  Time::Get().SetTimeScale(0);
  c->fixed = 0;
  // Nothing is added to the time at scale 0, so it is compared exactly and not within a tolerance.
  double before = Time::Get().time();
  Frames(100);
  EXPECT_EQ(c->fixed, 0);
  EXPECT_EQ(Time::Get().time(), before);
}

// A step too small to count once hung the frame; the frame returns, and a
// step that owes more than the cap runs the cap and drops the rest.
TEST_F(SimulatedLoop, ATinyStepNeverHoldsTheFrame) {
  auto* c = scene.CreateObject("c")->AddComponent<Counter>();
  Frames(1);
  // In the first two cases scale and step shrink together, so a frame still owes half a step and 2
  // leaves room for rounding. In the last, 0.02 s owes about 20 million steps of 1e-9 s, and the
  // cap has to cut in.
  struct Case {
    float scale, step;
    int most;
  } cases[] = {
      {1e-30f, 0.04f * 1e-30f, 2},
      {1e-9f, 0.04f * 1e-9f, 2},
      {1, 1e-9f, FrameLoop::kMaxFixedStepsPerFrame},
  };
  for (const Case& k : cases) {
    Time::Get().SetTimeScale(k.scale);
    Time::Get().SetFixedDeltaTime(k.step);
    // The time owed from before the change runs at most the cap.
    c->fixed = 0;
    // This frame is held to the cap alone: up to one old step of 0.04 s may be left over, which is
    // a huge number of the new tiny steps.
    Frames(1);
    EXPECT_LE(c->fixed, FrameLoop::kMaxFixedStepsPerFrame);
    // By now the leftover must have been dropped. Were it kept, these frames would go on running
    // the cap and miss the bound of 2.
    for (int i = 0; i < 3; ++i) {
      c->fixed = 0;
      Frames(1);
      EXPECT_LE(c->fixed, k.most) << k.scale << " " << k.step;
      EXPECT_LE(loop.fixedStepsLastFrame(), k.most);
    }
  }
  Time::Get().SetTimeScale(1);
  Time::Get().SetFixedDeltaTime(0.04f);
  c->fixed = 0;
  // 2 s again give exactly 50 steps, so no debt from the tiny steps was carried over.
  Frames(100);
  EXPECT_EQ(c->fixed, 50);
}

TEST_F(SimulatedLoop, TheSceneBodiesMoveInFixedStepsAndStopAtTimeScaleZero) {
  GameObject* crate = scene.CreateObject("crate");
  // High enough to fall freely for the whole test, with nothing underneath.
  crate->transform()->SetPosition({0, 100, 0});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  Frames(50);  // 1 s: 25 steps of 0.04 s
  float fallen = 100 - crate->transform()->position().y;
  // The formula gives 4.905. Stepping differs a little: updating speed before position gives 9.81
  // x 0.04 x 0.04 x 325 = 5.10 after 25 steps, which the tolerance of 0.3 allows.
  EXPECT_NEAR(fallen, 0.5f * 9.81f * 1.0f, 0.3f);
  Time::Get().SetTimeScale(0);
  float y = crate->transform()->position().y;
  Frames(50);
  EXPECT_EQ(crate->transform()->position().y, y);
  Time::Get().SetTimeScale(1);
}

TEST_F(SimulatedLoop, HeldPhysicsKeepsBodiesWhereTheyWerePutWhileFixedStepsGoOn) {
  GameObject* crate = scene.CreateObject("crate");
  crate->transform()->SetPosition({0, 100, 0});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  auto* c = scene.CreateObject("c")->AddComponent<Counter>();
  loop.HoldPhysics(true);
  Frames(50);
  EXPECT_EQ(crate->transform()->position().y, 100);
  // One second owes about 25 steps; the lower bound leaves room for the frame in which the
  // component starts.
  EXPECT_GT(c->fixed, 20);
  loop.HoldPhysics(false);
  Frames(50);
  EXPECT_LT(crate->transform()->position().y, 99);
}

// Routines that note each point they reach, one for every kind of wait.
struct Runner : Component {
  // Shared so that a test can keep the list and read it after the component is destroyed. It must
  // stay declared above events, which is bound to it during construction.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::vector<std::string>& events = *log;
  Routine Game() {
    events.push_back("start");
    co_await WaitSeconds{1.0f};
    events.push_back("game 1s");
  }
  Routine Real() {
    co_await WaitRealtime{1.0f};
    events.push_back("real 1s");
  }
  Routine Frames() {
    co_await NextFrame{};
    events.push_back("next frame");
  }
  bool flag = false;
  Routine Until() {
    co_await WaitUntil{[this] { return flag; }};
    events.push_back("until");
  }
  Routine Inner() {
    co_await WaitSeconds{0.5f};
    events.push_back("inner");
  }
  // Awaiting another routine suspends this one until that has finished, so "outer" cannot come
  // before "inner".
  Routine Outer() {
    co_await Inner();
    events.push_back("outer");
  }
};

TEST_F(SimulatedLoop, RoutinesWaitOnTheirClocks) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  Time::Get().SetTimeScale(0.5f);
  r->StartRoutine(r->Game());
  r->StartRoutine(r->Real());
  r->StartRoutine(r->Frames());
  r->StartRoutine(r->Until());
  // StartRoutine runs the body up to its first wait at once, so "start" is there before any frame.
  EXPECT_EQ(r->events, (std::vector<std::string>{"start"}));
  Frames(1);
  EXPECT_EQ(r->events, (std::vector<std::string>{"start", "next frame"}));
  Frames(50);  // a little over 1 s of engine time, 0.5 s of game time
  EXPECT_EQ(r->events.back(), "real 1s");
  // Now 101 frames have passed: 2.02 s of engine time and 1.01 s of game time, just past the wait
  // in Game.
  Frames(50);
  EXPECT_EQ(r->events.back(), "game 1s");
  r->flag = true;
  Frames(1);
  EXPECT_EQ(r->events.back(), "until");
  EXPECT_EQ(r->RoutineCount(), 0);
}

TEST_F(SimulatedLoop, TimeScaleZeroHoldsGameWaits) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  Time::Get().SetTimeScale(0);
  r->StartRoutine(r->Game());
  r->StartRoutine(r->Real());
  // 2 s of engine time, enough for the real-time wait, while game time stands still.
  Frames(100);
  EXPECT_EQ(r->events, (std::vector<std::string>{"start", "real 1s"}));
}

TEST_F(SimulatedLoop, NestedRoutineRunsBeforeItsCaller) {
  auto* r = scene.CreateObject("r")->AddComponent<Runner>();
  r->StartRoutine(r->Outer());
  // 0.6 s, past the 0.5 s wait in Inner. Outer resumes without a wait of its own.
  Frames(30);
  EXPECT_EQ(r->events, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(SimulatedLoop, DeactivationStopAndDestructionEndRoutines) {
  GameObject* o = scene.CreateObject("r");
  auto* r = o->AddComponent<Runner>();
  r->StartRoutine(r->Game());
  o->SetActive(false);
  // Deactivating ends routines instead of pausing them, so activating the object again brings none
  // back.
  EXPECT_EQ(r->RoutineCount(), 0);
  o->SetActive(true);
  Frames(100);
  EXPECT_EQ(r->events, (std::vector<std::string>{"start"}));  // not resumed

  int id = r->StartRoutine(r->Game());
  r->StopRoutine(id);
  r->StartRoutine(r->Outer());
  // Taken before Destroy, after which r and its events reference may no longer be used.
  auto log = r->log;
  o->SetActive(false);
  EXPECT_EQ(r->StartRoutine(r->Game()), 0);  // an inactive owner runs none
  o->SetActive(true);
  r->StartRoutine(r->Outer());
  scene.Destroy(o);
  Frames(100);
  // The two entries come from the two starts of Game on an active object. The refused start added
  // none, and neither Outer lived long enough to log.
  EXPECT_EQ(*log, (std::vector<std::string>{"start", "start"}));
}

TEST_F(SimulatedLoop, MainThreadQueueDrainsEachFrame) {
  int ran = 0;
  std::thread t([&] { MainThreadQueue::Instance().Post([&] { ++ran; }); });
  // Joining first makes sure the post has happened, so the 0 below shows that it was queued and
  // not run on the posting thread.
  t.join();
  EXPECT_EQ(ran, 0);
  Frames(1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace qw::engine
