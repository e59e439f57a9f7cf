// Asset packs from the server's folder to a client's cache over loopback: a
// real server whose scene manager loaded two packs, and a real ENet client
// whose scene manager runs the cache check and stores what it downloads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/io/Files.h"
#include "engine/time/FrameLoop.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "tests/world/PackFixtures.h"
#include "world/IncomingFile.h"
#include "world/InterfaceService.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/TemplateLibrary.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

std::string Md5(std::span<const std::uint8_t> b) { return Util::GetChecksum(b); }
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// The stand-in world whose packs are those its scene manager loaded.
struct PackWorld : StandInWorld {
  // Has to be set before the server starts, since LoadAssetBundles uses it without a check.
  SceneManager* sm = nullptr;
  void LoadAssetBundles() override {
    sm->LoadAssetBundles();
    // Emptied first, so that loading again replaces the list and does not double it. The order of
    // assetFiles is kept, and the tests rely on it: A is 0, B is 1.
    desktopAssets.clear();
    for (const auto& [key, data] : sm->assetFiles) desktopAssets.push_back({key, data.data});
  }
  bool BuildClientMapData() override {
    // The fixed length is what the tests expect as the announced size of the map, 3000. The hash
    // of these bytes is also the name of the map's file in the cache.
    mapData = test::Bytes(std::string(3000, 'm'));
    mapHash = Md5(mapData);
    return true;
  }
};

// The client's side of the join with its own scene manager: the cache
// check answers TransferInfo, the files are received and cached.
struct PackClient {
  std::unique_ptr<engine::NetHost> host = engine::CreateEnetHost({});
  engine::PeerId peer = 0;
  bool connected = false, finished = false, failed = false;
  SceneManager* sm = nullptr;
  std::vector<ClPacket> kinds;
  std::vector<std::int32_t> announced;  // LoadingMenu sizes
  IncomingFile file;
  // Index into the offered packs. It moves past a pack when that pack has been received, and past
  // cached ones in MissingKey.
  std::size_t nextPack = 0;
  int chunks = 0;

  void Send(const std::vector<std::uint8_t>& bytes) {
    host->Send(peer, bytes, engine::Delivery::Reliable);
    host->Flush();
  }
  // The next offered pack the cache check found missing.
  std::string MissingKey() {
    while (nextPack < sm->assetCacheExists.size() && sm->assetCacheExists[nextPack]) ++nextPack;
    // With the flags {1, 0} the loop moves nextPack from 0 to 1 and the key is pack B's. Once no
    // pack is left, the result is an empty string.
    return nextPack < sm->assetFiles.size() ? sm->assetFiles[nextPack].first : std::string();
  }
  void Service() {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type != engine::NetEventType::Receive) continue;
      // A copy of the packet, as the reader and the chunk's span below both point into it while e
      // is filled anew by the next Service call.
      std::vector<std::uint8_t> bytes(e.packet.begin(), e.packet.end());
      MyReader r{std::span<const std::uint8_t>(bytes)};
      const auto id = static_cast<ClPacket>(r.ReadByte());
      kinds.push_back(id);
      if (id == ClPacket::TransferInfo) {
        std::vector<std::string> keys(static_cast<std::size_t>(r.ReadInt32()));
        // The reads follow the packet's layout: the count, that many keys, then the map's hash.
        // Reading in another order would misplace all that follows.
        for (auto& k : keys) k = r.ReadString();
        const std::string mapHash = r.ReadString();
        // A refused offer gets no Cache answer. The failed flag ends the pump loops.
        if (!sm->SetOfferedData(keys, mapHash)) {
          failed = true;
          continue;
        }
        // The callback holds this, so the client must stay at one address until the check has
        // answered. Join keeps it behind a unique_ptr for that.
        sm->StartRoutine(sm->CacheCheck([this](const std::vector<std::uint8_t>& flags, bool map) {
          std::vector<std::uint8_t> buffer(256);
          MyWriter w(buffer);
          w.WriteByte(static_cast<std::uint8_t>(SvPacket::Cache));
          w.WriteByteArray(flags);
          w.WriteBoolean(map);
          // Sends the written part of the buffer, not all 256 bytes.
          Send({w.Written().begin(), w.Written().end()});
        }));
      } else if (id == ClPacket::LoadingMenu) {
        const std::int32_t size = r.ReadInt32();
        announced.push_back(size);
        chunks = 0;
        // Failures are gathered with |=, so a later success cannot hide an earlier one.
        failed |= !file.Begin(size);
      } else if (id == ClPacket::AssetData || id == ClPacket::MapData) {
        const auto n = static_cast<std::size_t>(r.ReadInt32());
        // The data starts at 5, after one byte of kind and four of length. The stated length is
        // cut to what came: a packet of 105 bytes that claims 200 adds 100.
        failed |= !file.Add(std::span(bytes).subspan(5, std::min(n, bytes.size() - 5)));
        if (++chunks >= Util::packetLimit)
          Send({static_cast<std::uint8_t>(SvPacket::ResetPacketCounter)});
        if (!file.Complete()) continue;
        if (id == ClPacket::AssetData) {
          const auto pack = file.Take();
          // The key must be asked for before nextPack moves on, or the pack would be filed under
          // the key of a later one.
          failed |= !sm->AddDownloadedPack(pack, MissingKey());
          ++nextPack;
        } else {
          // StoreMapCache takes no bytes, so the map's data has to be in place before the call.
          SceneMap::Of(*sm).map().mapData = file.Take();
          failed |= !sm->StoreMapCache();
        }
      } else if (id == ClPacket::FinishedData) {
        sm->FinishCustomAssets();
        finished = true;
      }
    }
  }
};

class PackTransfer : public ::testing::Test {
 protected:
  // Order matters here. The folder overrides come before Paths::Rebuild, and the map, the packs
  // and the settings are on disk before StartServer. The server's scene manager is handed to world
  // before that too.
  void SetUp() override {
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    Paths::Rebuild();
    TemplateLibrary::SetFolder(dir.path / "Prefab");
    ResourceDB::Forget();
    fs::create_directories(dir.path / "Maps");
    fs::create_directories(dir.path / "Plugins");
    engine::WriteFileAtomic(dir.path / "Maps" / "Default.qwm", "");
    // The bare packs are kept beside the archives, because the keys and announced sizes are those
    // of the pack inside, not of the .qwa file around it.
    packA = test::PackEntry({{"Crate", R"({"name": "Crate"})"}});
    packB = test::PackEntry({{"Barrel", R"({"name": "Barrel"})"}});
    dir.Write("AssetBundles/A.qwa", Text(test::Archive({{"A.WindowsPlayer", packA}})));
    dir.Write("AssetBundles/B.qwa", Text(test::Archive({{"B.WindowsPlayer", packB}})));
    engine::Time::Get().UseClock(clock);
    engine::Scenes::SetActive(&scene);
    loop.Tick();
    world.sm = scene.CreateObject("ServerScene")->AddComponent<SceneManager>();
    client = scene.CreateObject("ClientScene")->AddComponent<SceneManager>();
    sv = scene.CreateObject("SvManager")
             ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    // Port 0 lets the system pick a free one; Join asks the host which it got.
    engine::WriteFileAtomic(dir.path / "settings.json",
                            R"({"port": 0, "hostName": "127.0.0.1", "players": 16})");
    sv->StartServer(engine::CommandLine(std::vector<std::string>{}));
    Frames(2);
  }
  // The server goes first, while the scene managers and the services it points to still exist. The
  // rest puts back process-wide state, with Paths rebuilt after the overrides are cleared, so that
  // the next test starts without this folder.
  void TearDown() override {
    scene.DestroyImmediate(sv->gameObject());
    scene.DestroyImmediate(client->gameObject());
    scene.DestroyImmediate(world.sm->gameObject());
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
    ResourceDB::Forget();
    TemplateLibrary::SetFolder({});
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // One frame is 0.02 s of simulated time, so 300 pumps pass 6 s for the server however fast
      // the test runs.
      clock->Advance(0.02);
      loop.Tick();
    }
  }
  // A whole join up to FinishedData.
  std::unique_ptr<PackClient> Join() {
    // All clients here come from 127.0.0.1. Earlier joins are forgotten, so that they do not count
    // against this one at admission.
    sv->recentConnections.items.clear();
    auto c = std::make_unique<PackClient>();
    c->sm = client;
    c->peer = *c->host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
    // Both loops are bounded, so a join that stalls ends in the failed checks below and not in a
    // hang.
    for (int i = 0; i < 300 && !c->connected; ++i) Pump(*c);
    c->Send({static_cast<std::uint8_t>(SvPacket::Ready), 0});
    for (int i = 0; i < 600 && !c->finished && !c->failed; ++i) Pump(*c);
    EXPECT_TRUE(c->finished);
    EXPECT_FALSE(c->failed);
    return c;
  }
  void Pump(PackClient& c) {
    Frames(1);
    c.Service();
    // The simulated clock does not move real packets; this gives the loopback time to deliver
    // them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fs::path Cached(const std::vector<std::uint8_t>& b) {
    return fs::path(Paths::absoluteCachePath) / Md5(b);
  }

  test::TempDir dir{"qwpacks"};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  PackWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SceneManager* client = nullptr;
  SvManager* sv = nullptr;
  std::vector<std::uint8_t> packA, packB;
};

TEST_F(PackTransfer, OnlyTheLackingPackIsSentCachedAndNotSentAgain) {
  ASSERT_EQ(world.desktopAssets.size(), 2u);
  EXPECT_EQ(world.desktopAssets[0].key, Md5(packA));
  EXPECT_EQ(world.desktopAssets[1].key, Md5(packB));
  // The client holds pack A already.
  fs::create_directories(Paths::absoluteCachePath);
  engine::WriteFileAtomic(Cached(packA), Text(packA));

  auto first = Join();
  // Two announcements, pack B and then the map. Nothing is announced for pack A, which came from
  // the cache.
  EXPECT_EQ(first->announced,
            (std::vector<std::int32_t>{static_cast<std::int32_t>(packB.size()), 3000}));
  EXPECT_EQ(*engine::ReadFile(Cached(packB)), Text(packB));
  EXPECT_EQ(*engine::ReadFile(fs::path(Paths::absoluteCachePath) / world.mapHash),
            Text(world.mapData));
  // Crate is from the cached pack and Barrel from the downloaded one, so both ways end in loaded
  // objects.
  EXPECT_TRUE(client->customObjects.Contains(Util::GetPrefabIndex("Crate")));
  EXPECT_TRUE(client->customObjects.Contains(Util::GetPrefabIndex("Barrel")));

  // Everything cached: job data and the end only.
  auto second = Join();
  EXPECT_EQ(second->kinds, (std::vector<ClPacket>{ClPacket::TransferInfo, ClPacket::JobData,
                                                  ClPacket::FinishedData}));
  EXPECT_EQ(client->assetCacheExists, (std::vector<std::uint8_t>{1, 1}));
  EXPECT_TRUE(client->mapCacheExists);
  EXPECT_TRUE(client->customObjects.Contains(Util::GetPrefabIndex("Barrel")));
}

TEST_F(PackTransfer, ADamagedCachedFileIsFetchedAgainAndReplaced) {
  fs::create_directories(Paths::absoluteCachePath);
  engine::WriteFileAtomic(Cached(packA), Text(packA));
  // Ten bytes short, yet under the right name: the check has to look at the content to flag it 0.
  engine::WriteFileAtomic(Cached(packB), Text(packB).substr(0, packB.size() - 10));
  engine::WriteFileAtomic(fs::path(Paths::absoluteCachePath) / world.mapHash, "stale");

  auto c = Join();
  EXPECT_EQ(client->assetCacheExists, (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(c->announced,
            (std::vector<std::int32_t>{static_cast<std::int32_t>(packB.size()), 3000}));
  EXPECT_EQ(*engine::ReadFile(Cached(packB)), Text(packB));
  EXPECT_EQ(*engine::ReadFile(fs::path(Paths::absoluteCachePath) / world.mapHash),
            Text(world.mapData));
}

TEST_F(PackTransfer, AHostileKeyInTransferInfoIsRefusedBeforeAnyFileIsTouched) {
  // Added after the start, so the server offers it as a third key. Join is not used below, as it
  // expects the transfer to finish.
  world.desktopAssets.push_back({"../x", packA});
  sv->recentConnections.items.clear();
  PackClient c;
  c.sm = client;
  c.peer = *c.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
  for (int i = 0; i < 300 && !c.connected; ++i) Pump(c);
  c.Send({static_cast<std::uint8_t>(SvPacket::Ready), 0});
  for (int i = 0; i < 300 && !c.failed; ++i) Pump(c);
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.kinds, std::vector<ClPacket>{ClPacket::TransferInfo});
  EXPECT_TRUE(client->assetFiles.empty());  // nothing of the offer was taken
  // The place where "../x" would land when joined to the cache folder.
  EXPECT_FALSE(fs::exists(fs::path(Paths::absoluteCachePath).parent_path() / "x"));
}

// A refused chunk ends the whole transfer: 2 bytes held and 2 more make 4, past the announced 3.
// After that even a chunk that would have fitted is refused, until Begin is called again.
TEST(IncomingFileTest, ChunksPastTheAnnouncedSizeEndTheTransfer) {
  IncomingFile f;
  EXPECT_FALSE(f.Add(std::vector<std::uint8_t>{1}));  // nothing announced
  EXPECT_FALSE(f.Begin(-1));
  ASSERT_TRUE(f.Begin(3));
  EXPECT_TRUE(f.Add(std::vector<std::uint8_t>{1, 2}));
  EXPECT_FALSE(f.Complete());
  EXPECT_FALSE(f.Add(std::vector<std::uint8_t>{3, 4}));  // one byte too many
  EXPECT_FALSE(f.Complete());
  EXPECT_FALSE(f.Add(std::vector<std::uint8_t>{3}));  // the file is gone
  ASSERT_TRUE(f.Begin(2));
  EXPECT_TRUE(f.Add(std::vector<std::uint8_t>{5, 6}));
  EXPECT_TRUE(f.Complete());
  // The bytes of the broken transfer are not in the new file.
  EXPECT_EQ(f.Take(), (std::vector<std::uint8_t>{5, 6}));
}

}  // namespace
}  // namespace qw
