// Cost of one 0.04 s physics step with 2000 dynamic bodies on the default
// map's ground (a 480 m square slab), on one core.
//
// Resting: 2000 crates spread over the ground, let settle first (the
//   library puts still bodies to sleep; this is the common case).
// Colliding: 2000 crates dropped in 40 piles of 50, turned at random, so
//   they fall, hit the ground and each other, topple and slide; the steps
//   of the first 3 s after the drop are timed, the busiest part.
// Awake: the resting crates kept awake (every body solved every step), the
//   worst case for bodies that do not collide.
// Reported: the time of one step (the benchmark's time per iteration).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace qw::engine;

constexpr float kStep = 0.04f;
constexpr int kBodies = 2000;

std::unique_ptr<Scene> Ground() {
  auto scene = std::make_unique<Scene>("Bench");
  GameObject* ground = scene->CreateObject("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {480, 1, 480};
  return scene;
}

Rigidbody* Crate(Scene& scene, Vector3 at, Quaternion rotation) {
  GameObject* o = scene.CreateObject("Crate");
  o->transform()->SetPositionAndRotation(at, rotation);
  o->AddComponent<BoxCollider>()->size = {1, 1, 1};
  Rigidbody* rb = o->AddComponent<Rigidbody>();
  rb->SetMass(20);
  return rb;
}

std::unique_ptr<Scene> RestingCrates(std::vector<Rigidbody*>* bodies = nullptr) {
  auto scene = Ground();
  for (int i = 0; i < kBodies; ++i) {
    Rigidbody* rb = Crate(*scene, {-200.0f + (i % 50) * 8, 0.5f, -200.0f + (i / 50) * 10},
                          Quaternion::Identity());
    if (bodies) bodies->push_back(rb);
  }
  for (int i = 0; i < 100; ++i) scene->physics().Step(kStep);
  return scene;
}

void BM_RestingBodies(benchmark::State& state) {
  auto scene = RestingCrates();
  for (auto _ : state) scene->physics().Step(kStep);
  state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_RestingBodies)->Unit(benchmark::kMicrosecond);

void BM_AwakeRestingBodies(benchmark::State& state) {
  std::vector<Rigidbody*> bodies;
  auto scene = RestingCrates(&bodies);
  for (auto _ : state) {
    state.PauseTiming();
    for (Rigidbody* rb : bodies) rb->WakeUp();
    state.ResumeTiming();
    scene->physics().Step(kStep);
  }
  state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_AwakeRestingBodies)->Unit(benchmark::kMicrosecond);

void BM_CollidingBodies(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(0, 360), jitter(-0.2f, 0.2f);
  std::unique_ptr<Scene> scene;
  int step = 0;
  constexpr int kTimedSteps = 75;  // 3 s
  auto drop = [&] {
    scene = Ground();
    for (int i = 0; i < kBodies; ++i) {
      int pile = i % 40, level = i / 40;
      Vector3 at{-150.0f + (pile % 8) * 40 + jitter(random), 1.0f + level * 1.2f,
                 -100.0f + (pile / 8) * 40 + jitter(random)};
      Crate(*scene, at, Quaternion::Euler(angle(random), angle(random), angle(random)));
    }
    scene->physics().SyncTransforms();
    step = 0;
  };
  drop();
  for (auto _ : state) {
    if (step == kTimedSteps) {
      state.PauseTiming();
      drop();
      state.ResumeTiming();
    }
    scene->physics().Step(kStep);
    ++step;
  }
  state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_CollidingBodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
