// Cost of replication by sectors on a busy server: 500 humans and 20000
// entities (bodies that report their pose) move across the exterior for
// 10 s of simulated time in frames of 20 ms (50 frames/s). Every 0.125 s a
// frame runs the position pass (UpdateSmooth for every sector a human
// stands in); every second the sector upkeep of every entity (humans
// included) starts and is spread over the next frames. Packets go to a
// sink that counts them.
//
// Reported: the cost of one position pass (mean, median and worst), of one
// whole upkeep (mean and worst), the worst frame with what it ran, what the
// pass sends, and for scale the cost of reading every mover's pose once in
// a plain loop.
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
#include "tests/support/PlayerLink.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

constexpr int kHumans = 500;
constexpr int kEntities = 20000;
constexpr float kFrame = 0.02f;          // one server frame, s
constexpr int kFrames = 500;             // 10 s
constexpr double kPassInterval = 0.125;  // position pass, s
constexpr double kUpkeepInterval = 1;    // sector upkeep, s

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

using Link = test::PlayerLink;
using Body = test::UpdatableBody;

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

// One iteration is 10 simulated seconds of 20 ms frames, as the server runs
// them: the position pass every 0.125 s, and every second the upkeep
// spread over SectorUpkeep::kFrames frames. The figures are per pass, per
// upkeep (the sum of its frames) and per frame.
void BM_TenSimulatedSeconds(benchmark::State& state) {
  World world(static_cast<float>(state.range(0)));
  double poseMs = 0;
  double passMs = 0, passWorst = 0, upkeepMs = 0, upkeepWorst = 0, frameWorst = 0;
  double frameWorstPass = 0, frameWorstUpkeep = 0;
  std::vector<double> passTimes;
  int64_t passes = 0, upkeeps = 0, upkeepSteps = 0, packets = 0, bytes = 0;
  SectorUpkeep upkeep;
  for (auto _ : state) {
    double sincePass = 0, sinceUpkeep = 0, thisUpkeep = 0;
    for (int frame = 1; frame <= kFrames; ++frame) {
      world.Move(kFrame);
      sincePass += kFrame;
      sinceUpkeep += kFrame;
      double frameMs = 0, framePass = 0, frameUpkeep = 0;
      if (sincePass >= kPassInterval - 1e-6) {
        sincePass -= kPassInterval;
        int64_t p0 = world.sink->packets, b0 = world.sink->bytes;
        auto t0 = Clock::now();
        world.sink->sectors.SendUpdatesToPlayers(*world.sink);
        framePass = Ms(Clock::now() - t0);
        passMs += framePass;
        passTimes.push_back(framePass);
        passWorst = std::max(passWorst, framePass);
        ++passes;
        packets += world.sink->packets - p0;
        bytes += world.sink->bytes - b0;
        // For scale: reading every mover's pose once, one after the other.
        auto q1 = Clock::now();
        float acc = 0;
        for (Mover& m : world.movers) acc += m.entity->GetPosition().x + m.entity->GetRotation().w;
        poseMs += Ms(Clock::now() - q1);
        benchmark::DoNotOptimize(acc);
      }
      if (sinceUpkeep >= kUpkeepInterval - 1e-6 && upkeep.Done()) {
        sinceUpkeep -= kUpkeepInterval;
        auto u0 = Clock::now();
        upkeep.Begin();
        frameUpkeep += Ms(Clock::now() - u0);
        thisUpkeep = 0;
      }
      if (!upkeep.Done()) {
        const size_t share = (upkeep.Size() + SectorUpkeep::kFrames - 1) / SectorUpkeep::kFrames;
        auto u0 = Clock::now();
        upkeep.Step(share, SectorUpkeep::kBudgetMs);
        ++upkeepSteps;
        frameUpkeep += Ms(Clock::now() - u0);
        thisUpkeep += frameUpkeep;
        if (upkeep.Done()) {
          upkeepMs += thisUpkeep;
          upkeepWorst = std::max(upkeepWorst, thisUpkeep);
          ++upkeeps;
        }
      }
      frameMs = framePass + frameUpkeep;
      if (frameMs > frameWorst) {
        frameWorst = frameMs;
        frameWorstPass = framePass;
        frameWorstUpkeep = frameUpkeep;
      }
    }
  }
  state.counters["pass_ms"] = passMs / static_cast<double>(passes);
  std::sort(passTimes.begin(), passTimes.end());
  state.counters["pass_median_ms"] = passTimes.empty() ? 0 : passTimes[passTimes.size() / 2];
  state.counters["pass_worst_ms"] = passWorst;
  state.counters["packets_per_pass"] = static_cast<double>(packets) / static_cast<double>(passes);
  state.counters["kB_per_pass"] = static_cast<double>(bytes) / 1024.0 / static_cast<double>(passes);
  state.counters["upkeep_ms"] = upkeeps ? upkeepMs / static_cast<double>(upkeeps) : 0;
  state.counters["upkeep_worst_ms"] = upkeepWorst;
  state.counters["upkeep_frames"] =
      upkeeps ? static_cast<double>(upkeepSteps) / static_cast<double>(upkeeps) : 0;
  state.counters["frame_worst_ms"] = frameWorst;
  state.counters["frame_worst_pass_ms"] = frameWorstPass;
  state.counters["frame_worst_upkeep_ms"] = frameWorstUpkeep;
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
