// The client core joining the real program as a dedicated server on
// loopback: the default map downloaded into the per-user cache, a second
// join built from the cache, and single player through a second process.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/Util.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/world/PackFixtures.h"
#include "world/Place.h"
#include "world/SceneMap.h"

namespace qw {
namespace {

using test::ClientFixture;
using test::ServerProgram;

// The files of the cache folder, by name.
std::vector<std::string> CacheFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(Paths::absoluteCachePath))
    out.push_back(e.path().filename().string());
  return out;
}

int PlacedObjects() {
  SceneManager* sm = SceneManager::Current();
  if (!sm || sm->places.empty()) return 0;
  return sm->ExteriorT()->childCount();
}

TEST(ClientJoin, TheMapIsDownloadedIntoTheCacheAndTheNextJoinUsesIt) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  ClientFixture f({"-connect", "127.0.0.1:" + std::to_string(port)});
  {
    engine::LogCapture log;
    auto begin = std::chrono::steady_clock::now();
    f.Start();
    ASSERT_TRUE(f.RunUntil([] { return ShManager::gameStarted; })) << server.Output();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - begin)
                  .count();
    std::printf("join with the default map's download: %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(log.Contains("[CLIENT] Downloading"));
    EXPECT_EQ(f.app->reloads(), 0);
  }
  // One file, named by the map's MD5 and holding exactly that stream.
  auto files = CacheFiles();
  ASSERT_EQ(files.size(), 1u);
  auto bytes = engine::ReadFile(std::filesystem::path(Paths::absoluteCachePath) / files[0]);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(engine::Md5Hex(*bytes), files[0]);
  // The map's objects stand in the exterior, which stays hidden until the
  // server shows it.
  EXPECT_GT(PlacedObjects(), 10);
  EXPECT_FALSE(SceneManager::Current()->ExteriorT()->gameObject()->activeSelf());
  EXPECT_TRUE(SceneMap::Of(*SceneManager::Current()).map().mapData.empty());

  // A second client process's join: the map comes from the cache.
  f.app.reset();
  ShManager::gameStarted = false;
  ClManager::alreadyStarted = false;
  engine::LogCapture log;
  f.Start();
  ASSERT_TRUE(f.RunUntil([] { return ShManager::gameStarted; })) << server.Output();
  EXPECT_FALSE(log.Contains("[CLIENT] Downloading"));
  EXPECT_GT(PlacedObjects(), 10);
  EXPECT_EQ(CacheFiles(), files);  // rewritten with the same name
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(ClientJoin, AnOfferedPackIsDownloadedRegisteredAndCachedUnderItsKey) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})");
  const auto pack = test::PackEntry({{"Lamp", R"({"name": "Lamp"})"}});
  const auto archive = test::Archive({{"Lamps.WindowsPlayer", pack}});
  ASSERT_TRUE(
      server.dir.Write("AssetBundles/Lamps.qwa", std::string(archive.begin(), archive.end())));
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  ClientFixture f({"-connect", "127.0.0.1:" + std::to_string(port)});
  f.Start();
  ASSERT_TRUE(f.RunUntil([] { return ShManager::gameStarted; })) << server.Output();
  const std::string key = Util::GetChecksum(std::span<const uint8_t>(pack));
  auto cached = engine::ReadFile(std::filesystem::path(Paths::absoluteCachePath) / key);
  ASSERT_TRUE(cached) << "the pack is cached under its key";
  EXPECT_EQ(cached->size(), pack.size());
  EXPECT_EQ(f.app->reloads(), 0);
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(ClientJoin, SinglePlayerStartsTheLocalServerAndJoinsIt) {
  ServerProgram local("{}");
  ClientFixture f;
  ClManager& m = f.Start();
  // The local server is this program, beside its marker file.
  Paths::windowsAppName = (local.dir.path / "quenwick").string();
  Paths::serverStartedFile = (local.dir.path / "server.tmp").string();
  ASSERT_TRUE(engine::WriteFileAtomic(Paths::serverStartedFile, ""));  // left by an earlier run
  m.StartRoutine(m.ConnectOfflineModeDelay("Default"));
  EXPECT_FALSE(std::filesystem::exists(Paths::serverStartedFile));
  ASSERT_TRUE(f.RunUntil([] { return ShManager::gameStarted; }, std::chrono::seconds(60)));
  EXPECT_TRUE(ShManager::isClient);
  EXPECT_GT(PlacedObjects(), 10);
  // Leaving ends the local server: it stops when no one is connected.
  f.app.reset();
}

TEST(ClientJoin, ASinglePlayerServerThatDoesNotServeWithinTwoMinutesTimesOutAMarkerLateOrNot) {
  ClientFixture f;
  ClManager& m = f.Start();
  auto clock = std::make_shared<engine::SimulatedClock>();
  engine::Time::Get().UseClock(clock);
  // A program that starts and never writes the marker.
  Paths::windowsAppName = "/bin/true";
  Paths::serverStartedFile = (f.dir.path / "server.tmp").string();
  m.StartRoutine(m.ConnectOfflineModeDelay("Default"));
  for (int s = 0; s < 119; ++s) {
    clock->Advance(1);
    f.app->Frame();
  }
  EXPECT_EQ(f.app->reloads(), 0) << "still waiting at 119 s";
  // The marker comes in the poll interval in which the two minutes end.
  ASSERT_TRUE(engine::WriteFileAtomic(Paths::serverStartedFile, ""));
  clock->Advance(1.05);
  f.app->Frame();
  f.app->Frame();
  EXPECT_EQ(f.app->reloads(), 1);
  EXPECT_EQ(f.app->clManager().gameMessage, "Connection Timeout");
  engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
}

TEST(ClientJoin, ASinglePlayerServerThatCannotStartGivesClientIssue) {
  ClientFixture f;
  ClManager& m = f.Start();
  Paths::windowsAppName = (f.dir.path / "missing-program").string();
  m.StartRoutine(m.ConnectOfflineModeDelay("Default"));
  ASSERT_TRUE(f.RunUntil([&] { return f.app->reloads() == 1; }));
  EXPECT_EQ(f.app->clManager().gameMessage, "Client Issue");
}

}  // namespace
}  // namespace qw
