// The default map's navigation mesh: building it from the map's static
// colliders, loading it back from its saved bytes, cutting its props'
// modifiers out of it, and path queries across the town (around buildings,
// from one end of the road grid to the other) with and without penalties
// on the way, on the mesh before and after the cuts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavModifier.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityClasses.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/triggers/Trigger.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace {

using namespace qw;
namespace fs = std::filesystem;

// The default map placed in the server's role, as the mesh's input.
struct DefaultMap {
  engine::Scene scene{"Game", 0};
  engine::NavInput input;
  engine::Bounds bounds;
  std::vector<engine::NavCut> cuts;
  DefaultMap() {
    ShManager::isServer = true;
    RegisterEntityClasses();
    RegisterMapObjectClasses();
    RegisterTriggerClasses();
    TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
    ResourceDB::Forget();
    auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    SceneMap& map = SceneMap::Of(*sm);
    map.ReadLevel(
        fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm", [] {},
        [](const std::string&) {});
    engine::FrameLoop loop{&scene};
    for (int i = 0; i < 1000 && map.RoutineCount() > 0; ++i) loop.Tick();
    bounds = map.map().bounds;
    input = engine::NavInput::FromStaticColliders(scene);
    input.AddBox({bounds.center.x, -6, bounds.center.z}, {bounds.size.x, 0, bounds.size.z});
    cuts = engine::NavModifier::EnabledCuts(scene);
  }
};

DefaultMap& Map() {
  static DefaultMap map;
  return map;
}

engine::NavMesh& Mesh() {
  static std::unique_ptr<engine::NavMesh> mesh =
      engine::NavMesh::Build(Map().input, Map().bounds, engine::NavBuildSettings{});
  return *mesh;
}

// The mesh as the server has it once the props' modifiers are cut out.
engine::NavMesh& CutMesh() {
  static std::unique_ptr<engine::NavMesh> mesh = [] {
    auto m = engine::NavMesh::Build(Map().input, Map().bounds, engine::NavBuildSettings{});
    m->ApplyCuts(Map().input, Map().bounds, engine::NavBuildSettings{}, Map().cuts);
    return m;
  }();
  return *mesh;
}

void BM_BuildDefaultMapMesh(benchmark::State& state) {
  DefaultMap& map = Map();
  for (auto _ : state) {
    auto mesh = engine::NavMesh::Build(map.input, map.bounds, engine::NavBuildSettings{});
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["triangles"] = static_cast<double>(map.input.triangleCount());
  state.counters["polygons"] = Mesh().polyCount();
}
BENCHMARK(BM_BuildDefaultMapMesh)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultMapMesh(benchmark::State& state) {
  const auto bytes = Mesh().Save();
  const std::uint64_t key = Mesh().key();
  for (auto _ : state) {
    // The check a start-up makes: the key of the present input, then the load.
    auto k = engine::NavMesh::KeyOf(Map().input, Map().bounds, engine::NavBuildSettings{});
    auto mesh = engine::NavMesh::Load(bytes, key);
    benchmark::DoNotOptimize(k);
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadDefaultMapMesh)->Unit(benchmark::kMillisecond);

// What a start adds to the load: the cuts of the map's modifiers.
void BM_CutDefaultMapMesh(benchmark::State& state) {
  const auto bytes = Mesh().Save();
  const std::uint64_t key = Mesh().key();
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = engine::NavMesh::Load(bytes, key);
    state.ResumeTiming();
    mesh->ApplyCuts(Map().input, Map().bounds, engine::NavBuildSettings{}, Map().cuts);
    benchmark::DoNotOptimize(mesh);
  }
  state.counters["cuts"] = static_cast<double>(Map().cuts.size());
}
BENCHMARK(BM_CutDefaultMapMesh)->Unit(benchmark::kMillisecond);

// 0: around one building; 1: corner to corner of the road grid. Then
// without and with penalties on the way, and on the mesh before and after
// the modifiers' cuts.
void BM_PathQuery(benchmark::State& state) {
  engine::NavMesh& mesh = state.range(2) == 1 ? CutMesh() : Mesh();
  const bool across = state.range(0) == 1;
  const engine::Vector3 from = across ? engine::Vector3{-150, 0, -150} : engine::Vector3{40, 0, 10};
  const engine::Vector3 to = across ? engine::Vector3{150, 0, 150} : engine::Vector3{40, 0, 70};
  const bool penalised = state.range(1) == 1;
  const auto clean = mesh.FindPath(from, to);
  if (!clean || !clean->complete) {
    state.SkipWithError("no path");
    return;
  }
  if (penalised)
    for (auto p : clean->polys) mesh.AddPenalty(p, 6000);
  std::size_t corners = 0;
  for (auto _ : state) {
    auto path = mesh.FindPath(from, to);
    corners = path->corners.size();
    benchmark::DoNotOptimize(path);
  }
  if (penalised)
    for (auto p : clean->polys) mesh.RemovePenalty(p, 6000);
  state.counters["polys"] = static_cast<double>(clean->polys.size());
  state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_PathQuery)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
