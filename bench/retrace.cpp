// Cost of the server's re-trace of one hit a client claims: SvCheckHit with
// the target rewound to where it stood (scene time minus the shooter's
// round trip minus 0.125 s, from its pose history), traced again on the
// physics world and put back, and the damage raised when the trace backs
// the claim.
//
// The world: the default map placed in the server's role, and citizens
// from the shipped template standing where the load tool's bots start
// (rows of 25, 6 m apart, in pairs of rows 5 m apart, the pairs 20 m
// apart). The shooter stands in the middle of the first row with a pistol
// aimed from its eye; the target stands across, in the second row, and
// has the pose history of a walk along its row at 4 m/s, one pose every
// 0.125 s. The shooter's round trip is 50 ms, so the target is traced
// 0.175 s back, about 0.7 m from where it stands now. The map's entities
// are placed but not registered, and no physics step runs: everyone stands.
//
// Backed: the shot aimed at the target's chest as it stood then; refused:
// aimed at where it stands now, which the rewound target no longer fills.
// The pistol has no spread, so every claim is judged the same way.
// The damage goes to a sink that counts it; the target's health is not
// touched, so it never dies. Each claim is fired first (SvFire, as the
// Fire message does), outside the timed part.
//
// Reported: the time of one SvCheckHit (the benchmark's time per
// iteration, manual timing), fire_us the time of the SvFire before it, and
// backed the share of claims that raised damage (1 or 0, else the run
// fails). Argument: the players standing besides the shooter (the target
// included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/player/PlayerParts.h"
#include "server/player/SvPlayer.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/TemplateLibrary.h"

namespace {

using namespace qw;
using engine::Quaternion;
using engine::Vector3;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::uint32_t kRoundTripMs = 50;
constexpr float kWalkSpeed = 4;  // m/s, the target's walk along its row
constexpr float kPoseInterval = 0.125f;
// The citizen's eye above its feet and ahead of its head's centre, and the
// height aimed at (as the load tool's bots aim).
constexpr float kEyeHeight = 1.65f, kEyeForward = 0.15f, kChestHeight = 1.1f;
constexpr int kShooterSlot = 12, kTargetSlot = 37;

// Where the load tool's bot of this index starts.
Vector3 Slot(int i) {
  const int row = i / 25 % 48;
  return {-180.0f + static_cast<float>(i % 25) * 6, 0,
          -235.0f + static_cast<float>(row / 2) * 20 + static_cast<float>(row % 2) * 5};
}

// Takes every packet and drops it; every peer has the same round trip.
class NullHost final : public engine::NetHost {
 public:
  std::int64_t packets = 0;
  bool IsSet() const override { return true; }
  const std::string& Error() const override { return error_; }
  std::uint16_t Port() const override { return 0; }
  std::optional<engine::PeerId> Connect(const std::string&, std::uint16_t, std::uint32_t) override {
    return std::nullopt;
  }
  int Service(engine::NetEvent&) override { return 0; }
  bool Send(engine::PeerId, std::span<const std::uint8_t>, engine::Delivery) override {
    ++packets;
    return true;
  }
  void DisconnectNow(engine::PeerId, std::uint32_t) override {}
  void DisconnectLater(engine::PeerId, std::uint32_t) override {}
  void SetTimeout(engine::PeerId, const engine::PeerTimeout&) override {}
  void SetThrottle(engine::PeerId, const engine::PeerThrottle&) override {}
  std::uint32_t RoundTripTime(engine::PeerId) const override { return kRoundTripMs; }
  std::string Address(engine::PeerId) const override { return "127.0.0.1"; }
  bool IsConnected(engine::PeerId) const override { return true; }
  void Flush() override {}

 private:
  std::string error_;
};

struct World : StandInWorld {
  NullHost host;
  engine::NetHost* Host() override { return &host; }
};

struct Process : ServerProcess {
  void Sleep(int) override {}
  [[noreturn]] void Exit(int code) override { std::_Exit(code); }
};

// The damage rules: counted, nothing else.
class DamageCount final : public GameEventSink {
 public:
  std::int64_t damage = 0;
  void Exec(int id, EventArgs) override {
    if (id == static_cast<int>(GameSourceEvent::PlayerDamage)) ++damage;
  }
  void ExecCustom(std::string_view, EventArgs) override {}
  std::any GetCustom(std::string_view, EventArgs) override { return {}; }
};

struct Server {
  engine::Scene scene{"Game", 0};
  engine::Scene managerScene{"Managers", 1};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{&scene};
  World world;
  StandInParts parts;
  Process process;
  DamageCount events;
  GameEventSink* previousSink = nullptr;
  ShManager* shm = nullptr;
  SceneManager* sm = nullptr;
  SvManager* manager = nullptr;
  SvPlayer* shooter = nullptr;
  SvPlayer* target = nullptr;
  ShGun* pistol = nullptr;

  Server() {
    engine::Log::SetLevel(engine::LogLevel::Warn);
    RegisterServerTemplateClasses();
    TemplateLibrary::SetFolder(fs::path(QW_SOURCE_DIR) / "content" / "Prefab");
    ResourceDB::Forget();
    engine::Time::Get().UseClock(clock);
    engine::Time::Get().SetMaximumDeltaTime(100000);
    previousSink = GameEvents::SetSink(&events);

    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    shm->frameLoop = &loop;
    // No physics steps: the map's entities, never registered, meet nothing.
    loop.HoldPhysics(true);
    ShManager::isServer = true;
    ShManager::isClient = false;
    ShManager::gameStarted = true;
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    shm->LoadTemplates(*sm);
    // The server manager lives in a scene of its own that never runs: its
    // sectors, its sends and its route to the host are wanted.
    manager = managerScene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    SceneMap& map = SceneMap::Of(*sm);
    bool read = false;
    map.ReadLevel(
        fs::path(QW_SOURCE_DIR) / "content" / "Maps" / "Default.qwm", [&] { read = true; },
        [](const std::string& why) { engine::Log::Error("{}", why); });
    for (int i = 0; i < 1000 && !read; ++i) Advance(0.02);
    if (!read) return;
    sm->SetMinInteriors(0);
    sm->BuildPlaces();

    shooter = Human(kShooterSlot);
    target = Human(kTargetSlot);
    // Armed as the load tool's join rules arm a bot: a pistol and 24
    // rounds, the pistol forced into the hands; then past the equip delay.
    const std::int32_t gun = Util::GetPrefabIndex("Pistol");
    shooter->player->TransferItem(DeltaInv::AddToMe, gun, 1, true);
    shooter->player->TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex("PistolAmmo"), 24, true);
    shooter->SvForceEquipable(gun);
    pistol = dynamic_cast<ShGun*>(shooter->player->curEquipable.Get());
    if (!pistol) return;
    pistol->accuracy = 0;                    // no spread: each claim's outcome is fixed
    shooter->player->mode = MoveMode::Zoom;  // aimed, so the pistol may fire
  }
  ~Server() {
    managerScene.DestroyImmediate(manager->gameObject());
    EntityCollections::ClearAll();
    GameEvents::SetSink(previousSink);
    ShManager::isServer = false;
    ShManager::gameStarted = false;
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  bool Ready() const { return pistol && target; }

  // Players added up to this many standing besides the shooter, a second
  // of frames run, and the target's last poses written anew: a walk along
  // its row, up to where it stands.
  void Stand(int standing) {
    for (; standingNow < standing; ++nextSlot)
      if (nextSlot != kShooterSlot && nextSlot != kTargetSlot) {
        Human(nextSlot);
        ++standingNow;
      }
    Advance(1);
    const Vector3 now = target->player->GetPosition();
    auto& history = target->stateBuffer;
    history.clear();
    for (std::size_t i = SvPhysical::kHistory; i-- > 0;) {
      const float age = static_cast<float>(i) * kPoseInterval;
      history.emplace_back(now - Vector3{kWalkSpeed * age, 0, 0}, Quaternion::Identity(),
                           StanceIndex::Stand, sm->time - age);
    }
  }
  int standingNow = 1;  // the target
  int nextSlot = 0;

  void Advance(double seconds) {
    clock->Advance(seconds);
    loop.Tick();
  }

  // A citizen of the shipped template at a bot's start, registered as the
  // server registers a human that joined.
  SvPlayer* Human(int slot) {
    auto t = sm->GetEntity("Citizen");
    engine::GameObject* o = sm->Instantiate(t, sm->ExteriorT(), Slot(slot), Quaternion::Identity());
    o->SetName(t->name());
    auto* p = o->GetComponent<ShPlayer>();
    auto* sv = o->GetComponent<SvPlayer>();
    p->isHuman = true;
    p->username = "bot" + std::to_string(slot);
    sv->connection = static_cast<engine::PeerId>(slot + 1);
    manager->AddNewEntityExisting(p, true);
    sv->holdPackets = false;
    return sv;
  }

  // Where the shooter aims from, and the rotation toward a point.
  Quaternion AimAt(Vector3 at) const {
    const Vector3 from = shooter->player->GetPosition();
    const Vector3 flat{at.x - from.x, 0, at.z - from.z};
    const Vector3 eye = from + Vector3{0, kEyeHeight, 0} + flat.Normalized() * kEyeForward;
    const Vector3 chest = at + Vector3{0, kChestHeight, 0};
    return Quaternion::LookRotation((chest - eye).Normalized());
  }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One world for the whole run, grown from one run to the next (the runs
// come in the order of their arguments).
std::unique_ptr<Server> theServer;

// Argument 0: players standing besides the shooter; 1: backed (1) or refused (0).
void BM_ClaimedHit(benchmark::State& state) {
  if (!theServer) theServer = std::make_unique<Server>();
  Server& server = *theServer;
  if (!server.Ready()) {
    state.SkipWithError("the world could not be built");
    return;
  }
  if (state.range(0) < server.standingNow) {
    state.SkipWithError("the world only grows: run the counts in rising order");
    return;
  }
  server.Stand(static_cast<int>(state.range(0)));
  const bool backed = state.range(1) == 1;
  const float rewindTo =
      server.sm->time - static_cast<float>(kRoundTripMs) * 0.001f - SvPlayer::kRewindExtra;
  const Vector3 then = SvPlayer::RewoundPose(server.target->stateBuffer, rewindTo).position;
  const Quaternion aim = server.AimAt(backed ? then : server.target->player->GetPosition());
  SvPlayer& shooter = *server.shooter;
  ShGun& pistol = *server.pistol;
  const std::int32_t targetID = server.target->player->ID;
  const std::int64_t damage0 = server.events.damage;
  double fireSeconds = 0;
  const std::int32_t rounds = pistol.AmmoItem();
  for (auto _ : state) {
    // Ready to fire again: rounds in the pocket and the clip, no delay.
    if (pistol.AmmoTotal() < pistol.clipSize)
      shooter.player->TransferItem(DeltaInv::AddToMe, rounds, 24, true);
    pistol.currentClip = pistol.clipSize;
    pistol.nextFire = 0;
    const auto t0 = Clock::now();
    shooter.SvFire(aim, pistol.index);
    const auto t1 = Clock::now();
    shooter.SvCheckHit(targetID, 0, shooter.player->fireIndex);
    const auto t2 = Clock::now();
    fireSeconds += Seconds(t1 - t0);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double iterations = static_cast<double>(state.iterations());
  const double share = static_cast<double>(server.events.damage - damage0) / iterations;
  if (share != (backed ? 1.0 : 0.0)) state.SkipWithError("a claim was not judged as expected");
  state.counters["backed"] = share;
  state.counters["fire_us"] = fireSeconds / iterations * 1e6;
  state.counters["players"] = static_cast<double>(EntityCollections::Humans().Count());
  state.counters["bodies"] = server.scene.physics().bodyCount();
  state.counters["colliders"] = server.scene.physics().colliderCount();
}
BENCHMARK(BM_ClaimedHit)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({500, 1})
    ->Args({500, 0})
    ->ArgNames({"standing", "backed"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  theServer.reset();
  benchmark::Shutdown();
  return 0;
}
