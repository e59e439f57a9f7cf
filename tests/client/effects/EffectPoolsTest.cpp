// The effect pools on a simulated clock: limits of idle instances, a second
// release ignored, the expiring, following and fading effects, and the
// pools the client manager makes.
#include <gtest/gtest.h>

#include "client/effects/EffectPools.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

// Each test builds this before its pool, so the pool is destroyed while the scene still exists. It
// puts a simulated clock and its own scene into the engine's global Time and Scenes, so time in a
// test passes only through Frame and Run.
struct PoolScene {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::Scene scene{"Game", 0};
  // The loop is given the scene's address, so the scene has to be declared above it.
  engine::FrameLoop loop{&scene};
  SceneManager* sm;

  // The clock and the active scene are in place before the SceneManager is added, and one frame
  // runs, so a test's first Execute finds a manager that has already been through a tick.
  PoolScene() {
    engine::Time::Get().UseClock(clock);
    engine::Scenes::SetActive(&scene);
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    Frame(0.02);
  }
  // The body runs before the members go, so the scene is taken out of Scenes while it is still
  // alive. A steady clock replaces the simulated one, or time would stand still for whatever runs
  // next in the process.
  ~PoolScene() {
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  // The clock moves first, so the tick already sees the new time.
  void Frame(double seconds) {
    clock->Advance(seconds);
    loop.Tick();
  }
  // Frames of 20 ms for that long.
  void Run(double seconds) {
    // The 1e-9 keeps rounding in the summed steps from adding a frame: Run(0.1) gives five frames
    // even if the sum ends a hair under 0.1. A length between steps rounds up, so 0.05 s would
    // take three.
    for (double t = 0; t < seconds - 1e-9; t += 0.02) Frame(0.02);
  }
};

TEST(EffectPools, AtMostTheCapacityStaysIdle) {
  PoolScene s;
  // The lifespan of 8 s is far beyond the few frames run here, so every return in this test is an
  // explicit Release.
  TimedBuffer debris(EffectPools::TemplateOf(5), 48, 8);
  std::vector<engine::GameObject*> taken;
  for (int i = 0; i < 49; ++i) taken.push_back(debris.Execute({0, 0, 0}, {0, 1, 0}));
  EXPECT_EQ(debris.pool().CountActive(), 49) << "no limit on instances in use";
  // A handle is taken because this object is about to be destroyed; the raw pointer in the vector
  // would dangle, while the handle reads as empty.
  engine::Handle<engine::GameObject> last(taken.back());
  // Releasing in the order of taking makes the 49th come back when 48 are already idle, so it is
  // the one with no place left.
  for (auto* o : taken) debris.Release(o);
  EXPECT_EQ(debris.pool().CountInactive(), 48);
  // The handle is read only after a frame, so a destruction put off to the end of the frame has
  // been carried out as well.
  s.Frame(0.02);
  EXPECT_FALSE(last.Get()) << "the 49th is destroyed";
  EXPECT_EQ(taken.front()->tag(), BaseBuffer::kIdleTag);
  EXPECT_EQ(taken.front()->layer(), BaseBuffer::kIdleLayer);
  // Taken again: the same instance, in use.
  engine::GameObject* again = debris.Execute({1, 2, 3}, {0, 1, 0});
  EXPECT_EQ(again->tag(), BaseBuffer::kInUseTag);
  EXPECT_EQ(again->transform()->position(), (engine::Vector3{1, 2, 3}));
  // One of the 48 idle instances went back into use. Had the pool made a new one instead, 48 would
  // still be idle.
  EXPECT_EQ(debris.pool().CountInactive(), 47);
}

TEST(EffectPools, AnEffectThatCannotBeMadeGivesNone) {
  PoolScene s;
  // A pool built on an empty template is legal; its Execute gives null, which callers have to
  // expect.
  TimedBuffer none(EffectTemplate{}, 4, 1);
  EXPECT_EQ(none.Execute({0, 0, 0}, {0, 1, 0}), nullptr);
  TrailBuffer trail(EffectTemplate{}, 4, 1);
  EXPECT_EQ(trail.Execute({0, 0, 0}, {1, 0, 0}, nullptr), nullptr);
  // Idle ones lost with their scene are passed over first.
  TimedBuffer hit(EffectPools::TemplateOf(10), 8, 3);
  engine::GameObject* o = hit.Execute({0, 0, 0}, {0, 1, 0});
  hit.Release(o);
  // This destroys the idle instance without telling the pool, which keeps an entry for an object
  // that is gone. The next Execute has to skip that entry and make a new instance. The two
  // pointers are not compared, since a new object may get the old address.
  s.scene.DestroyImmediate(o);
  engine::GameObject* fresh = hit.Execute({0, 0, 0}, {0, 1, 0});
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->tag(), BaseBuffer::kInUseTag);
}

// If a second release put the instance on the idle list twice, two later Execute calls could hand
// out the same object to two users.
TEST(EffectPools, ASecondReleaseIsIgnored) {
  PoolScene s;
  TimedBuffer hit(EffectPools::TemplateOf(10), 8, 3);
  engine::GameObject* o = hit.Execute({0, 0, 0}, {0, 1, 0});
  hit.Release(o);
  EXPECT_NO_THROW(hit.Release(o));
  EXPECT_EQ(hit.pool().CountInactive(), 1);
  // The timer started by Execute is due at 3 s and still comes after the early release, so this is
  // a third attempt to return the same instance.
  s.Run(3.1);  // the lifespan's release finds it idle
  EXPECT_EQ(hit.pool().CountInactive(), 1);
  EXPECT_EQ(hit.pool().CountAll(), 1);
}

TEST(EffectPools, AnEarlierUsesTimerNeverEndsALaterUse) {
  PoolScene s;
  TimedBuffer hit(EffectPools::TemplateOf(10), 8, 3);
  engine::GameObject* o = hit.Execute({0, 0, 0}, {0, 1, 0});
  s.Run(1);
  hit.Release(o);
  engine::GameObject* again = hit.Execute({0, 0, 0}, {0, 1, 0});
  // The rest means something only if the instance is the same one, as the old timer could not
  // touch a different object.
  ASSERT_EQ(again, o);
  s.Run(2.5);  // the first use's 3 s are over, the second's not
  EXPECT_EQ(again->tag(), BaseBuffer::kInUseTag);
  s.Run(0.6);
  EXPECT_EQ(again->tag(), BaseBuffer::kIdleTag);
}

TEST(EffectPools, TimedEffectsReturnAfterTheirLifespan) {
  PoolScene s;
  TimedBuffer boom(EffectPools::TemplateOf(3), 4, 3);
  engine::GameObject* o = boom.Execute({0, 0, 0}, {0, 0, 1});
  auto* particles = o->GetComponent<engine::ParticleSystem>();
  auto* light = o->GetComponent<engine::Light>();
  EXPECT_TRUE(particles->isPlaying());
  EXPECT_TRUE(light->enabled());
  // The checks at 2.9 s and 3.1 s stand on either side of the 3 s lifespan.
  s.Run(2.9);
  EXPECT_EQ(o->tag(), BaseBuffer::kInUseTag);
  s.Run(0.2);
  EXPECT_EQ(o->tag(), BaseBuffer::kIdleTag);
  // Returning an instance has to silence it: the emission stops and the light goes out, because
  // the object itself stays active and would go on showing them.
  EXPECT_FALSE(particles->isEmitting());
  EXPECT_FALSE(light->enabled());
  EXPECT_TRUE(o->activeSelf()) << "a plain pool leaves its instances active";
}

TEST(EffectPools, FollowEffectsReturnWhenTheFollowedGoesOrTheirParticlesStop) {
  PoolScene s;
  // No lifespan is passed here; the instance returns because of what happens to the followed
  // object or to its own particles.
  FollowBuffer smoke(EffectPools::TemplateOf(9), 12);
  engine::GameObject* car = s.scene.CreateObject("Car");
  // A layer set on the car beforehand lets the check below show that the effect takes over the
  // layer of what it follows.
  car->SetLayer(3);
  car->transform()->SetPosition({5, 1, 5});
  engine::GameObject* a = smoke.Execute(car->transform());
  // The position is checked after a frame, as following is work done per frame and not only at
  // Execute.
  s.Frame(0.02);
  EXPECT_EQ(a->transform()->position(), (engine::Vector3{5, 1, 5}));
  EXPECT_EQ(a->layer(), 3);
  car->transform()->SetPosition({6, 1, 5});
  s.Frame(0.02);
  EXPECT_EQ(a->transform()->position(), (engine::Vector3{6, 1, 5}));
  // Deactivating the followed object is enough to end the effect; it need not be destroyed.
  car->SetActive(false);
  s.Frame(0.02);
  EXPECT_EQ(a->tag(), BaseBuffer::kIdleTag);

  // The car has to be active again, or the second effect would return for the same reason as the
  // first.
  car->SetActive(true);
  engine::GameObject* b = smoke.Execute(car->transform());
  s.Frame(0.02);
  // The car stays active this time, so only the stopped particles can cause the return.
  b->GetComponent<engine::ParticleSystem>()->Stop(true);
  s.Frame(0.02);
  EXPECT_EQ(b->tag(), BaseBuffer::kIdleTag);
  EXPECT_NO_THROW(smoke.Release(b));
}

TEST(EffectPools, TrailsWidenFadeAndReturn) {
  PoolScene s;
  TrailBuffer trail(EffectPools::TemplateOf(13), 24, 0.3f);
  engine::GameObject* o = trail.Execute({0, 1, 0}, {10, 1, 0}, nullptr);
  auto* line = o->GetComponent<engine::LineRenderer>();
  ASSERT_EQ(line->positions.size(), 2u);
  EXPECT_EQ(line->positions[1], (engine::Vector3{10, 1, 0}));
  EXPECT_NEAR(line->color.a, 0.5f, 1e-3f) << "starts opaque";
  EXPECT_NEAR(line->startWidth, 0, 1e-3f) << "and thin";
  // At 0.16 of 0.3 s the trail is 0.533 of the way. An even fade from 0.5 gives 0.233 and an even
  // widening to 0.75 gives 0.4, both within the tolerances around the halfway values 0.25 and
  // 0.375.
  s.Run(0.16);
  EXPECT_NEAR(line->color.a, 0.25f, 0.05f);
  EXPECT_NEAR(line->startWidth, 0.375f, 0.06f);
  EXPECT_TRUE(o->activeSelf());
  // The total is now 0.34 s, just over the lifespan of 0.3 s.
  s.Run(0.18);
  EXPECT_EQ(o->tag(), BaseBuffer::kIdleTag);
  // Unlike the instances of a timed pool, a returned trail is deactivated.
  EXPECT_FALSE(o->activeSelf());
  // The comparison is exact, so the last step has to land on the end value and not merely near it.
  EXPECT_EQ(line->color.a, 0) << "clear at its end";
  EXPECT_FLOAT_EQ(line->endWidth, 0.75f);
}

TEST(EffectPools, ATracerStaysOutForItsWholeFlight) {
  PoolScene s;
  TracerBuffer tracers(EffectPools::TemplateOf(14), 24);
  // The speed is 200 and the range 100, which gives the flight of 0.5 s. The shooter may be null.
  engine::GameObject* o = tracers.Execute(nullptr, 0, {0, 0, 1}, 200, 100);  // 0.5 s
  s.Run(0.1);
  tracers.Release(o);  // as if returned early by some other path: ignored when idle
  s.Run(0.1);
  // The second flight starts at 0.2 s and is due at 0.7 s, while the first was due at 0.5 s. The
  // check at 0.64 s falls between the two, so it fails if the first flight's end cuts the second
  // one short; at 0.74 s the second is over.
  engine::GameObject* p = tracers.Execute(nullptr, 0, {0, 0, 1}, 200, 100);
  s.Run(0.44);
  EXPECT_EQ(p->tag(), BaseBuffer::kInUseTag);
  s.Run(0.1);
  EXPECT_EQ(p->tag(), BaseBuffer::kIdleTag);
}

TEST(EffectPools, TheClientMakesEveryPoolTheServerTheTracersOnly) {
  PoolScene s;
  {
    // The inner block destroys the pools before the last checks, which look at the Util pointers
    // afterwards.
    EffectPools pools;
    pools.Create(false);
    EXPECT_EQ(pools.pools().size(), 1u);
    ASSERT_TRUE(Util::tracerBuffer);
    EXPECT_EQ(Util::tracerBuffer->capacity(), 24);
    EXPECT_FALSE(Util::debrisBuffer);
    // Create runs again on the same object with no Clear between, and 22 is the total that must
    // hold after it.
    pools.Create(true);
    EXPECT_EQ(pools.pools().size(), 22u);
    EXPECT_EQ(Util::debrisBuffer->capacity(), 48);
    EXPECT_FLOAT_EQ(Util::debrisBuffer->lifespan, 8);
    EXPECT_FLOAT_EQ(Util::hitscanTrailBuffer->lifespan, 0.3f);
    EXPECT_EQ(Util::damageMarkerBuffer->capacity(), 5);
    EXPECT_EQ(Util::hitEffects[0]->capacity(), 32);
    EXPECT_TRUE(dynamic_cast<SplatBuffer*>(Util::hitEffects[0]));
    // An effect slot can be without a pool, so code that looks one up by index has to check for
    // null before Execute.
    EXPECT_FALSE(Util::fireEffects[0]);
    EXPECT_EQ(Util::fireEffects[1]->capacity(), 12);
    EXPECT_EQ(Util::destroyEffects[3]->capacity(), 2);
    EXPECT_EQ(Util::thrownEffects[3]->capacity(), 16);
    // Every pool can serve an instance.
    for (auto& p : pools.pools()) EXPECT_TRUE(p->Execute()) << p->capacity();
  }
  // The Util pointers do not own the pools; they have to be reset when the pools go, or they would
  // dangle.
  EXPECT_FALSE(Util::tracerBuffer) << "gone with its pools";
  EXPECT_FALSE(EffectPools::TemplateOf(0));
  EXPECT_FALSE(EffectPools::TemplateOf(8));
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// A laser the test steers through its fields. Exists always holds, so the dot's state depends on
// `on` and `aimed` alone, and `origin` has to be set before the laser is handed to the pool.
class FakeLaser final : public LaserSource {
 public:
  bool on = true, aimed = false;
  engine::Transform* origin = nullptr;
  bool Exists() const override { return true; }
  bool On() const override { return on; }
  bool Aimed() const override { return aimed; }
  engine::Transform* Origin() const override { return origin; }
  engine::Color LaserColor() const override { return {0, 1, 0, 1}; }
};

TEST(EffectPools, ALaserDotShowsWhereTheAimHitsAndGoesWhenSwitchedOff) {
  PoolScene s;
  LaserBuffer lasers(EffectPools::TemplateOf(19), 8);
  engine::GameObject* wall = s.scene.CreateObject("Wall");
  wall->transform()->SetPosition({0, 1, 10});
  // The box is 1 deep and centred at z = 10, so the face towards the gun lies at 10 - 0.5 = 9.5,
  // where the dot is expected.
  wall->AddComponent<engine::BoxCollider>()->size = {4, 4, 1};
  engine::GameObject* gun = s.scene.CreateObject("Gun");
  gun->transform()->SetPosition({0, 1, 0});
  // The test keeps its share of the source, so a change to the fields after Execute reaches the
  // dot on the next frame.
  auto laser = std::make_shared<FakeLaser>();
  laser->origin = gun->transform();
  engine::GameObject* dot = lasers.Execute(laser);
  // Only this child is hidden and shown; the dot's own object stays in use, so it can react when
  // the aim comes back.
  engine::GameObject* flare = dot->transform()->Find("Flare")->gameObject();
  s.Frame(0.02);
  EXPECT_FALSE(flare->activeSelf()) << "hidden while not aimed";
  EXPECT_EQ(dot->tag(), BaseBuffer::kInUseTag) << "but kept";
  laser->aimed = true;
  s.Frame(0.02);
  EXPECT_TRUE(flare->activeSelf());
  EXPECT_NEAR(dot->transform()->position().z, 9.5f, 1e-3f) << "on the wall's face";
  // Switching off ends the use, whereas lowering the aim only hides the flare.
  laser->on = false;
  s.Frame(0.02);
  EXPECT_EQ(dot->tag(), BaseBuffer::kIdleTag);
  EXPECT_FALSE(dot->activeSelf());
}

}  // namespace
}  // namespace qw
