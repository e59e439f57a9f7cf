// 200 computer-driven cars on the default map, on one core.
//
// The shipped map is placed in the server's role; 200 cars of the shipped
// "Sedan" template stand on its road grid, each with a computer-controlled
// driver that follows the map's vehicle waypoints (a random neighbour at
// every crossing) through the transports' own steering: the road check
// ahead (a 25 m ray), throttle and steering toward the next point, then
// the control step and the wheel colliders in the physics step. The timed
// part follows 6 s of driving.
// Reported:
//  - BM_PhysicsStep: one 0.04 s physics step of the whole scene with the
//    200 cars (their control steps, wheels and bodies) and the drivers'
//    steering for that step (a server that steers every step);
//  - BM_DriverFrame: the drivers' steering alone (one frame of the
//    computer drivers: 200 road checks and inputs);
//  - counters: mean speed (m/s) and waypoints reached per car during the
//    run, a check that the cars drive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/transports/ShWheeled.h"
#include "entities/transports/SvTransport.h"
#include "entities/transports/TransportClasses.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Util.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace {

using namespace qw;
namespace fs = std::filesystem;

constexpr int kCars = 200;

// The server core as far as entities ask for it: nobody listens.
class BenchCore final : public engine::Component, public EntityCoreService {
 public:
  std::deque<int> freeIDs;
  void SendToConnection(engine::PeerId, Channel) override {}
  void ReturnID(int32_t id) override { freeIDs.push_back(id); }
  void AddNewEntityDelay(int32_t, int, engine::Vector3, engine::Quaternion, bool, float) override {}
  void RemoveRandomSpawn(uint8_t, int32_t, ShEntity*) override {}
};

// A computer driver's server half: the waypoint it heads for, and a random
// neighbour of it once there.
class BenchDriver final : public SvEntity, public ServerPlayerService {
 public:
  Waypoint* next = nullptr;
  int reached = 0;
  BenchDriver() { playerService = this; }
  engine::PeerId Connection() const override { return 0; }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
  bool NextWaypoint(engine::Vector3& at) const override {
    if (!next) return false;
    at = next->Position();
    return true;
  }
  void UpdateNextWaypoint() override {
    next = next->RandomNeighbor();
    ++reached;
  }
};

struct Traffic {
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  ShManager* shm = nullptr;
  BenchCore* core = nullptr;
  std::vector<ShTransport*> cars;
  std::vector<BenchDriver*> drivers;

  Traffic() {
    ShManager::isServer = true;
    RegisterEntityClasses();
    RegisterMapObjectClasses();
    RegisterTriggerClasses();
    RegisterTransportClasses();
    TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
    ResourceDB::Forget();
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    ShManager::isServer = true;
    core = managers->AddComponent<BenchCore>();
    auto* sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    SceneMap& map = SceneMap::Of(*sm);
    map.ReadLevel(
        fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm", [] {},
        [](const std::string&) {});
    for (int i = 0; i < 1000 && map.RoutineCount() > 0; ++i) loop.Tick();
    // The server's post-processing: the places are listed and the map's
    // entities registered (the parked vehicles among them) before play.
    sm->BuildPlaces();
    std::vector<engine::GameObject*> placed;
    for (const auto& place : sm->places)
      if (engine::GameObject* p = place ? place->object() : nullptr)
        for (engine::Transform* child : p->transform()->children())
          placed.push_back(child->gameObject());
    for (engine::GameObject* o : placed)
      if (auto* e = o->activeSelf() ? o->GetComponent<ShEntity>() : nullptr) {
        if (e->index == 0) e->index = Util::GetPrefabIndex(o->name());
        e->PreInitialize(EntityCollections::NewID(core->freeIDs), shm, core);
        e->Initialize();
      }
    ShManager::gameStarted = true;
    engine::Time::Get().SetFixedDeltaTime(ShManager::kPhysicsStep);

    std::vector<Waypoint*> crossings;
    for (PlaceWaypoint* w : sm->places[0]->waypoints(WaypointType::Vehicle))
      crossings.push_back(dynamic_cast<Waypoint*>(w));
    engine::Transform* exterior = sm->places[0]->object()->transform();
    auto sedan = TemplateLibrary::Shipped().FindPath("Transports\\Sedan");
    if (crossings.empty() || !sedan) {
      std::fprintf(stderr, "The default map has no vehicle waypoints or no Sedan template\n");
      std::exit(1);
    }
    // Five cars on each of the 40 road segments, toward the crossing ahead.
    for (int i = 0; i < kCars; ++i) {
      Waypoint* from = crossings[static_cast<size_t>(i / 5) % crossings.size()];
      Waypoint* to =
          from->neighbors.empty() ? from : from->neighbors[i % from->neighbors.size()].Get();
      const engine::Vector3 d = to->Position() - from->Position();
      const float along = 14 + 12.0f * static_cast<float>(i % 5);
      const engine::Vector3 dir =
          d.SqrMagnitude() > 0 ? d.Normalized() : engine::Vector3::Forward();
      const engine::Vector3 at = from->Position() + dir * along + engine::Vector3{0, -0.3f, 0};
      const engine::Quaternion facing = engine::Quaternion::LookRotation(dir);
      engine::GameObject* o =
          TemplateLibrary::Instantiate(sedan, scene, TemplateRole::Server, exterior, at, facing);
      o->SetActive(false);
      auto* car = o->GetComponent<ShTransport>();
      car->index = Util::GetPrefabIndex("Sedan");
      car->LinkHalves();
      car->PreInitialize(EntityCollections::NewID(core->freeIDs), shm, core);
      car->Initialize();
      car->Spawn(at, facing, exterior);
      cars.push_back(car);

      engine::GameObject* p = scene.CreateObject("Player", exterior);
      p->SetActive(false);
      auto* driver = p->AddComponent<ShPlayer>();
      auto* sv = p->AddComponent<BenchDriver>();
      driver->LinkHalves();
      driver->PreInitialize(EntityCollections::NewID(core->freeIDs), shm, core);
      driver->Initialize();
      driver->Mount(car, 0);
      sv->next = to;
      drivers.push_back(sv);
    }
    Advance(0);
    for (int i = 0; i < 150; ++i) Step();  // 6 s
  }

  void Advance(double seconds) {
    engine::Time::Get().SetMaximumDeltaTime(1);
    clock->Advance(seconds);
    loop.Tick();
  }
  void Steer() {
    for (ShTransport* car : cars) car->svTransport->MoveLookWaypointPath();
  }
  void Step() {
    Steer();
    Advance(ShManager::kPhysicsStep);
  }
  double MeanSpeed() const {
    double sum = 0;
    for (ShTransport* car : cars) sum += std::abs(car->forwardVelocity);
    return sum / static_cast<double>(cars.size());
  }
  double MeanReached() const {
    double sum = 0;
    for (BenchDriver* d : drivers) sum += d->reached;
    return sum / static_cast<double>(drivers.size());
  }

  std::shared_ptr<engine::SimulatedClock> clock = [] {
    auto c = std::make_shared<engine::SimulatedClock>();
    engine::Time::Get().UseClock(c);
    return c;
  }();
};

Traffic& World() {
  static Traffic traffic;
  return traffic;
}

void BM_PhysicsStep(benchmark::State& state) {
  Traffic& t = World();
  for (auto _ : state) t.Step();
  state.counters["meanSpeed"] = t.MeanSpeed();
  state.counters["reachedPerCar"] = t.MeanReached();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

void BM_DriverFrame(benchmark::State& state) {
  Traffic& t = World();
  for (auto _ : state) t.Steer();
  state.counters["cars"] = kCars;
}
BENCHMARK(BM_DriverFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
