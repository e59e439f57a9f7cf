// The client against the real program as a dedicated server on loopback
// (bench preset: both optimised):
//   BM_ClientJoin/0       a client with an empty cache joins and downloads
//                         and builds the default map;
//   BM_ClientJoin/100000  the same with a map of 100000 building records;
//   BM_ClientFrame/0      one client frame of the default map in a
//                         1280x720 window under Xvfb with Mesa's software
//                         OpenGL: tick, draw, status line, swap;
//   BM_ClientFrame/100000 the same on the map of 100000 building records.
// Admission lets one address join four times within 30 s, so each join
// benchmark runs three joins against a server of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "engine/gfx/Window.h"
#include "engine/log/Log.h"
#include "foundation/Util.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/Xvfb.h"

namespace {

using namespace qw;

std::string Settings(uint16_t port, const std::string& map) {
  return R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1", "map": ")" + map +
         R"("})";
}

// A map of n buildings on a grid, in the map file's line form.
void WriteBigMap(const std::filesystem::path& file, int n) {
  std::ofstream out(file);
  const int32_t ground = Util::GetPrefabIndex("Ground"),
                building = Util::GetPrefabIndex("Building");
  out << R"({"index":)" << ground
      << R"(,"placeIndex":0,"position":{"x":0,"y":-0.5,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":2000,"y":1,"z":2000}})"
      << "\n";
  for (int i = 1; i < n; ++i)
    out << R"({"index":)" << building << R"(,"placeIndex":0,"position":{"x":)"
        << (i % 316) * 6 - 950 << R"(,"y":1,"z":)" << (i / 316) * 6 - 950
        << R"(},"rotation":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":4,"y":2,"z":4}})"
        << "\n";
}

void BM_ClientJoin(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warn);
  const int records = static_cast<int>(state.range(0));
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  std::string map = "Default";
  test::ServerProgram server(Settings(port, records ? "Big" : "Default"));
  if (records) WriteBigMap(server.dir.path / "Maps" / "Big.qwm", records);
  server.Start();
  if (!server.WaitForOutput("[SVR] Ready to serve clients", std::chrono::seconds(120))) {
    state.SkipWithError("the server did not start");
    return;
  }
  for (auto _ : state) {
    test::ClientFixture f({"-connect", "127.0.0.1:" + std::to_string(port)});
    f.Start();
    if (!f.RunUntil([] { return ShManager::gameStarted; }, std::chrono::seconds(300))) {
      state.SkipWithError("the join did not finish");
      break;
    }
    state.PauseTiming();
    f.app.reset();
    ShManager::gameStarted = false;
    state.ResumeTiming();
  }
  server.Stop();
  server.WaitForExit();
}
BENCHMARK(BM_ClientJoin)
    ->Arg(0)
    ->Arg(100000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ClientFrame(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warn);
  test::Xvfb x;
  const int records = static_cast<int>(state.range(0));
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(Settings(port, records ? "Big" : "Default"));
  if (records) WriteBigMap(server.dir.path / "Maps" / "Big.qwm", records);
  server.Start();
  // Loading and preparing the big map takes minutes on a busy machine.
  if (!server.WaitForOutput("[SVR] Ready to serve clients", std::chrono::seconds(900))) {
    state.SkipWithError("the server did not start");
    return;
  }
  test::ClientFixture f({"-connect", "127.0.0.1:" + std::to_string(port)});
  std::string error;
  engine::WindowOptions options;
  options.width = 1280;
  options.height = 720;
  auto window = engine::OpenWindow(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  ClManager& m = f.Start(std::move(window));
  f.app->loop().SetTargetFrameRate(0);
  if (!f.RunUntil([] { return ShManager::gameStarted; }, std::chrono::seconds(900))) {
    state.SkipWithError("the join did not finish");
    return;
  }
  // The exterior, shown as the server's ActivateEntity for place 0 would.
  const uint8_t show[5] = {static_cast<uint8_t>(ClPacket::ActivateEntity), 0, 0, 0, 0};
  Buffers::Receive(show);
  m.Dispatch();
  for (auto _ : state) {
    f.app->Frame();
    f.app->window().SwapBuffers();
  }
  state.counters["meshes"] = f.app->lastFrame().meshes;
  f.app.reset();
  server.Stop();
  server.WaitForExit();
}
BENCHMARK(BM_ClientFrame)
    ->Arg(0)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
