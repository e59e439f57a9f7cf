// Cost of one 0.04 s physics step with 200 four-wheeled cars driving on a
// flat ground (a 600 m slab), on one core.
//
// Each car (1200 kg, a box body on four wheel colliders) drives in circles
// with its front wheels steered 15 degrees and a motor torque that fades to
// nothing at 15 m/s, as a driven car does; the cars never meet, so the cost
// is the wheels' rays and forces and the bodies' integration. The timed
// steps follow 4 s of driving, so every car is up to speed.
// Reported: the time of one step (the benchmark's time per iteration), the
// heap allocations per step ("allocs", which must stay 0), and the cars'
// mean speed and share of grounded wheels at the end (a check that they
// drive).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counting replacements of the global allocation functions; the compiler
// cannot see that the pair matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace qw::engine;

constexpr float kStep = 0.04f;
constexpr int kCars = 200;
constexpr float kTorque = 300;     // N m per wheel at standstill
constexpr float kSpeedLimit = 15;  // m/s

std::unique_ptr<Scene> DrivingCars(std::vector<WheelCollider*>& wheels) {
  auto scene = std::make_unique<Scene>("Bench");
  GameObject* ground = scene->CreateObject("Ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {600, 1, 600};
  const Vector3 corners[] = {
      {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
  for (int i = 0; i < kCars; ++i) {
    GameObject* car = scene->CreateObject("Car");
    car->transform()->SetPosition({-228.0f + (i % 20) * 24, 0.65f, -108.0f + (i / 20) * 24});
    car->AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
    car->AddComponent<Rigidbody>()->SetMass(1200);
    for (int k = 0; k < 4; ++k) {
      GameObject* o = scene->CreateObject("Wheel");
      o->transform()->SetParent(car->transform(), false);
      o->transform()->SetLocalPosition(corners[k]);
      WheelCollider* w = o->AddComponent<WheelCollider>();
      w->radius = 0.35f;
      w->suspensionDistance = 0.3f;
      w->forwardFriction = {2, 1, 4, 1, 0.8f};
      w->sidewaysFriction = {0.5f, 1, 1, 1, 0.8f};
      w->steerAngle = k < 2 ? 15 : 0;
      wheels.push_back(w);
    }
  }
  return scene;
}

// The driver's part of a step: torque falling to zero at the speed limit.
void Throttle(const std::vector<WheelCollider*>& wheels) {
  for (WheelCollider* w : wheels) {
    float speed = w->radius * w->rpm() * 2 * 3.14159265f / 60;
    w->motorTorque = kTorque * (1 - speed / kSpeedLimit);
  }
}

void BM_DrivingCars(benchmark::State& state) {
  std::vector<WheelCollider*> wheels;
  auto scene = DrivingCars(wheels);
  for (int i = 0; i < 100; ++i) {
    Throttle(wheels);
    scene->physics().Step(kStep);
  }
  long before = allocations.load();
  for (auto _ : state) {
    Throttle(wheels);
    scene->physics().Step(kStep);
  }
  state.counters["cars"] = kCars;
  float speed = 0, grounded = 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    if (i % 4 == 0) speed += wheels[i]->attachedRigidbody()->velocity().Magnitude() / kCars;
    grounded += wheels[i]->isGrounded() ? 1.0f / wheels.size() : 0;
  }
  state.counters["speed"] = speed;
  state.counters["grounded"] = grounded;
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrivingCars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
