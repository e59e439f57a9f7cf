// Cost of replication by sectors on a busy server: 500 humans and 20000
// entities (bodies that report their pose) move across the exterior for
// 10 s of simulated time in steps of 0.125 s. Each step runs the position
// pass (UpdateSmooth for every sector a human stands in); every second the
// humans' own sector changes run one by one (timed each) and then the
// sector upkeep of everything else. Packets go to a sink that counts them.
//
// Reported: the cost of one position pass (mean, median and worst), the cost of one
// human's sector change (mean), the upkeep pass, what the pass sends, and
// for scale the cost of reading every mover's pose once in a plain loop.
// The world's edge (metres) is the argument: a denser and a sparser world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/Paths.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

constexpr int kHumans = 500;
constexpr int kEntities = 20000;
constexpr float kStep = 0.125f;     // position pass interval, s
constexpr int kSteps = 80;          // 10 s
constexpr int kStepsPerUpkeep = 8;  // 1 s

class Sink final : public engine::Component, public EntityCoreService {
 public:
  int64_t packets = 0, bytes = 0;
  void SendToConnection(engine::PeerId, Channel) override {
    ++packets;
    bytes += Buffers::writer.Position();
  }
  void ReturnID(int32_t) override {}
  void AddNewEntityDelay(int32_t, int, engine::Vector3, engine::Quaternion, bool, float) override {}
  void RemoveRandomSpawn(uint8_t, int32_t, ShEntity*) override {}
};

class Link final : public ServerPlayerService {
 public:
  explicit Link(engine::PeerId p) : peer(p) {}
  engine::PeerId peer;
  engine::PeerId Connection() const override { return peer; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
};

class Body final : public SvEntity {
 public:
  bool CheckUpdatable() const override { return true; }
};

struct Mover {
  ShEntity* entity;
  engine::Vector3 velocity;
};

struct World {
  std::filesystem::path dir;
  engine::Scene scene{"Game", 0};
  SceneManager* sm = nullptr;
  Sink* sink = nullptr;
  std::vector<std::unique_ptr<Link>> links;
  std::vector<Mover> movers;  // humans first
  float edge;
  std::mt19937 rng{12345};

  explicit World(float edge_) : edge(edge_) {
    char tmpl[] = "/tmp/qwbenchXXXXXX";
    dir = mkdtemp(tmpl);
    engine::SetProgramDirOverride(dir);
    engine::SetUserDirOverride(dir / "user");
    Paths::Rebuild();
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    sm->SetMinInteriors(0);
    sm->BuildPlaces();
    ShManager::isServer = true;
    sink = scene.CreateObject("Managers")->AddComponent<Sink>();
    engine::Transform* exterior = sm->root()->GetChild(0);
    std::uniform_real_distribution<float> at(0, edge), dir2(0, 6.2831853f), speed(1.5f, 12);
    int32_t id = 1;
    auto make = [&](bool human) {
      engine::GameObject* o = scene.CreateObject(human ? "Human" : "Body", exterior);
      o->transform()->SetPosition({at(rng), 0, at(rng)});
      ShEntity* sh = human ? o->AddComponent<ShPlayer>() : o->AddComponent<ShEntity>();
      SvEntity* sv = o->AddComponent<Body>();
      sh->isHuman = human;
      sh->index = Util::GetPrefabIndex(human ? "Human" : "Body");
      if (human) {
        links.push_back(std::make_unique<Link>(static_cast<engine::PeerId>(id)));
        sv->playerService = links.back().get();
        sv->holdPackets = false;
      }
      sh->PreInitialize(id++, nullptr, sink);
      sh->Initialize();
      float a = dir2(rng), s = speed(rng);
      movers.push_back({sh, {std::cos(a) * s, 0, std::sin(a) * s}});
    };
    for (int i = 0; i < kEntities; ++i) make(false);
    for (int i = 0; i < kHumans; ++i) make(true);
    std::rotate(movers.begin(), movers.end() - kHumans, movers.end());
  }
  ~World() {
    EntityCollections::ClearAll();
    ShManager::isServer = false;
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    std::filesystem::remove_all(dir);
  }

  void Move(float dt) {
    for (Mover& m : movers) {
      engine::Vector3 p = m.entity->GetPosition() + m.velocity * dt;
      if (p.x < 0 || p.x > edge) m.velocity.x = -m.velocity.x;
      if (p.z < 0 || p.z > edge) m.velocity.z = -m.velocity.z;
      p.x = std::clamp(p.x, 0.0f, edge);
      p.z = std::clamp(p.z, 0.0f, edge);
      m.entity->SetPosition(p);
    }
  }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One iteration is 10 simulated seconds; the figures are per pass or per change.
void BM_TenSimulatedSeconds(benchmark::State& state) {
  World world(static_cast<float>(state.range(0)));
  double poseMs = 0;
  double passMs = 0, passWorst = 0, changeMs = 0, upkeepMs = 0;
  std::vector<double> passTimes;
  int64_t passes = 0, changes = 0, upkeeps = 0, packets = 0, bytes = 0;
  for (auto _ : state) {
    for (int step = 1; step <= kSteps; ++step) {
      world.Move(kStep);
      int64_t p0 = world.sink->packets, b0 = world.sink->bytes;
      auto t0 = Clock::now();
      world.sink->sectors.SendUpdatesToPlayers(*world.sink);
      double ms = Ms(Clock::now() - t0);
      passMs += ms;
      passTimes.push_back(ms);
      passWorst = std::max(passWorst, ms);
      ++passes;
      packets += world.sink->packets - p0;
      bytes += world.sink->bytes - b0;
      {
        // For scale: reading every mover's pose once, one after the other.
        auto q1 = Clock::now();
        float acc = 0;
        for (Mover& m : world.movers) acc += m.entity->GetPosition().x + m.entity->GetRotation().w;
        poseMs += Ms(Clock::now() - q1);
        benchmark::DoNotOptimize(acc);
      }
      if (step % kStepsPerUpkeep != 0) continue;
      for (int h = 0; h < kHumans; ++h) {
        SvEntity* sv = world.movers[static_cast<size_t>(h)].entity->svEntity;
        Sector* now = sv->GetEntitySector();
        if (now == sv->sector) continue;
        auto c0 = Clock::now();
        sv->NewSector(now);
        changeMs += Ms(Clock::now() - c0);
        ++changes;
      }
      auto u0 = Clock::now();
      Sectors::Maintain();
      upkeepMs += Ms(Clock::now() - u0);
      ++upkeeps;
    }
  }
  state.counters["pass_ms"] = passMs / static_cast<double>(passes);
  std::sort(passTimes.begin(), passTimes.end());
  state.counters["pass_median_ms"] = passTimes.empty() ? 0 : passTimes[passTimes.size() / 2];
  state.counters["pass_worst_ms"] = passWorst;
  state.counters["packets_per_pass"] = static_cast<double>(packets) / static_cast<double>(passes);
  state.counters["kB_per_pass"] = static_cast<double>(bytes) / 1024.0 / static_cast<double>(passes);
  state.counters["human_changes"] =
      static_cast<double>(changes) / static_cast<double>(state.iterations());
  state.counters["human_change_us"] =
      changes ? 1000.0 * changeMs / static_cast<double>(changes) : 0;
  state.counters["upkeep_ms"] = upkeepMs / static_cast<double>(upkeeps);
  state.counters["pose_ms"] = poseMs / static_cast<double>(passes);
  state.counters["sectors"] = static_cast<double>(world.sink->sectors.Count());
}
BENCHMARK(BM_TenSimulatedSeconds)
    ->Arg(3000)
    ->Arg(6000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
