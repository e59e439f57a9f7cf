// Cost of raising game events: an event without handlers (most events on a
// server without the matching plugin), the per-frame ManagerUpdate with a
// few handlers, and a damage event with seven arguments reaching a handler
// that takes a base class of the target.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "foundation/GameEvents.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/QWAPI.h"

namespace {

using namespace qw;

class Manager : public engine::Component {};
class Entity : public engine::Component {};
class Player : public Entity {};
enum class Damage { Null = 0, Gun = 2 };

void BM_EventWithoutHandlers(benchmark::State& state) {
  GameSourceHandler::Clear();
  QWAPI host;
  Manager manager;
  for (auto _ : state) GameEvents::Raise(GameSourceEvent::ManagerFixedUpdate, &manager);
}
BENCHMARK(BM_EventWithoutHandlers);

void BM_ManagerUpdateThreeHandlers(benchmark::State& state) {
  GameSourceHandler::Clear();
  QWAPI host;
  int count = 0;
  for (auto mode : {ExecutionMode::Test, ExecutionMode::Event, ExecutionMode::PostEvent}) {
    GameSourceHandler::Add(GameSourceEvent::ManagerUpdate,
                           EventHandler::FromCallable("h",
                                                      [&count](Manager*) {
                                                        ++count;
                                                        return true;
                                                      }),
                           mode);
  }
  Manager manager;
  for (auto _ : state) GameEvents::Raise(GameSourceEvent::ManagerUpdate, &manager);
  benchmark::DoNotOptimize(count);
  GameSourceHandler::Clear();
}
BENCHMARK(BM_ManagerUpdateThreeHandlers);

void BM_PlayerDamageSevenArguments(benchmark::State& state) {
  GameSourceHandler::Clear();
  QWAPI host;
  float total = 0;
  GameSourceHandler::Add(
      GameSourceEvent::PlayerDamage,
      EventHandler::FromCallable(
          "OnDamage", [&total](Entity*, Damage, float amount, Player*, Entity*, engine::Vector3,
                               engine::Vector3) { total += amount; }),
      ExecutionMode::Event);
  Player target, attacker;
  Entity* collider = nullptr;
  for (auto _ : state)
    GameEvents::Raise(GameSourceEvent::PlayerDamage, &target, Damage::Gun, 10.0f, &attacker,
                      collider, engine::Vector3{1, 2, 3}, engine::Vector3{4, 5, 6});
  benchmark::DoNotOptimize(total);
  GameSourceHandler::Clear();
}
BENCHMARK(BM_PlayerDamageSevenArguments);

}  // namespace

BENCHMARK_MAIN();
