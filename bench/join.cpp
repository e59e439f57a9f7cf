// 200 clients joining one server at once over loopback: the real server
// manager with the stand-in world (two asset packs and a map of about 20
// kB, so the whole join stays under the default byte-rate cap), paced at
// 50 frames a second on the real clock, and 200 ENet clients that each
// speak the client's side of the join until their registration menu
// arrives. Each client binds an address of its own in 127.0.1.0/24, since
// admission lets one address in only four times within 30 s.
//
// Reports: the time from the connect requests until every client holds
// its RegisterMenu, and the server's peak and mean frame time meanwhile
// (one frame: one Tick of the frame loop, the clients' work excluded);
// once under the default byte-rate cap and once practically uncapped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/plugin/GameSourceHandler.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 200;
constexpr int kFrameBudgetMs = 20;
constexpr double kGiveUpSeconds = 60;

struct Process : ServerProcess {
  void Sleep(int) override {}
  [[noreturn]] void Exit(int code) override { std::_Exit(code); }
};

struct BenchWorld : StandInWorld {
  std::vector<std::vector<std::uint8_t>> packs;
  BenchWorld() {
    packs = {std::vector<std::uint8_t>(3000, 1), std::vector<std::uint8_t>(1500, 2)};
    for (auto& p : packs)
      desktopAssets.push_back({Util::GetChecksum(std::span<const std::uint8_t>(p)), p});
  }
  void SetSkins(const std::vector<std::string>&) override { skins = {"CitizenM", "CitizenF"}; }
  bool BuildClientMapData() override {
    std::vector<std::uint8_t> buffer(64);
    mapData.clear();
    for (int i = 0; i < 400; ++i) {
      MyWriter w(buffer);
      w.WriteObject(std::int32_t{i}, std::string(46, 'm'));
      mapData.insert(mapData.end(), w.Written().begin(), w.Written().end());
    }
    mapHash = Util::GetChecksum(std::span<const std::uint8_t>(mapData));
    return true;
  }
};

// One joining client: answers each step of the join as the client does.
struct Client {
  std::unique_ptr<engine::NetHost> host;
  engine::PeerId peer = 0;
  int chunks = 0;
  bool menu = false;
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(64);

  void Send(std::initializer_list<std::uint8_t> bytes) {
    host->Send(peer, std::span<const std::uint8_t>(bytes.begin(), bytes.size()),
               engine::Delivery::Reliable);
  }
  void Service(std::size_t packCount) {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) {
        Send({static_cast<std::uint8_t>(SvPacket::Ready), 0});
      } else if (e.type == engine::NetEventType::Receive && !e.packet.empty()) {
        switch (static_cast<ClPacket>(e.packet[0])) {
          case ClPacket::TransferInfo: {
            // Nothing cached.
            MyWriter w(out);
            w.WriteByte(static_cast<std::uint8_t>(SvPacket::Cache));
            w.WriteByteArray(std::vector<std::uint8_t>(packCount, 0));
            w.WriteBoolean(false);
            host->Send(peer, w.Written(), engine::Delivery::Reliable);
            break;
          }
          case ClPacket::LoadingMenu:
            chunks = 0;
            break;
          case ClPacket::AssetData:
          case ClPacket::MapData:
            if (++chunks >= Util::packetLimit)
              Send({static_cast<std::uint8_t>(SvPacket::ResetPacketCounter)});
            break;
          case ClPacket::FinishedData:
            Send({static_cast<std::uint8_t>(SvPacket::Loaded)});
            break;
          case ClPacket::RegisterMenu:
            menu = true;
            break;
          default:
            break;
        }
      }
    }
    host->Flush();
  }
};

void BM_TwoHundredClientsJoin(benchmark::State& state) {
  for (auto _ : state) {
    test::TempDir dir("qwjoinbench");
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    Paths::Rebuild();
    std::filesystem::create_directories(dir.path / "Maps");
    engine::WriteFileAtomic(dir.path / "Maps" / "Default.qwm", "");
    engine::WriteFileAtomic(
        dir.path / "settings.json",
        R"({"port": 0, "hostName": "127.0.0.1", "players": 256, "maxTransferRate": )" +
            std::to_string(state.range(0)) + "}");
    engine::Log::SetLevel(engine::LogLevel::Warn);

    engine::Scene scene("Game", 0);
    engine::Scenes::SetActive(&scene);
    engine::FrameLoop loop(&scene);
    BenchWorld world;
    StandInParts parts;
    Process process;
    auto* sv = scene.CreateObject("SvManager")
                   ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    sv->StartServer(engine::CommandLine(std::vector<std::string>{}));
    for (int i = 0; i < 3; ++i) {
      loop.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(kFrameBudgetMs));
    }
    if (!sv->Host()) {
      state.SkipWithError("the server did not start");
      break;
    }

    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
      engine::HostSettings s;
      s.bind = true;
      s.bindAddress = "127.0.1." + std::to_string(i + 1);
      clients[i].host = engine::CreateEnetHost(s);
    }
    const auto start = Clock::now();
    for (auto& c : clients) {
      c.peer = c.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash()).value_or(0);
      c.host->Flush();
    }

    double peakMs = 0, totalMs = 0;
    int frames = 0;
    int joined = 0;
    auto next = Clock::now();
    while (joined < kClients) {
      const auto t0 = Clock::now();
      loop.Tick();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      peakMs = std::max(peakMs, ms);
      totalMs += ms;
      ++frames;
      joined = 0;
      for (auto& c : clients) {
        c.Service(world.desktopAssets.size());
        joined += c.menu;
      }
      if (std::chrono::duration<double>(Clock::now() - start).count() > kGiveUpSeconds) break;
      next += std::chrono::milliseconds(kFrameBudgetMs);
      std::this_thread::sleep_until(next);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["clients"] = kClients;
    state.counters["joined"] = joined;
    state.counters["all_menus_s"] = seconds;
    state.counters["peak_frame_ms"] = peakMs;
    state.counters["mean_frame_ms"] = frames ? totalMs / frames : 0;
    std::printf(
        "%d of %d clients had their RegisterMenu after %.3f s; server frame time peak %.3f ms, "
        "mean %.3f ms over %d frames\n",
        joined, kClients, seconds, peakMs, frames ? totalMs / frames : 0, frames);

    clients.clear();
    GameSourceHandler::Clear();
    scene.DestroyImmediate(sv->gameObject());
    engine::Scenes::SetActive(nullptr);
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
    if (joined < kClients) state.SkipWithError("not every client joined in time");
  }
}
// The default cap of 1000000 bytes a second, which paces the 5 MB that 200
// joins need, and a cap high enough that the server's own work shows.
BENCHMARK(BM_TwoHundredClientsJoin)
    ->ArgName("maxTransferRate")
    ->Arg(1000000)
    ->Arg(1000000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
