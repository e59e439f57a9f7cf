// Joining a real server over loopback: the handshake messages in order, the
// transfer of job data, asset packs and the map in windowed chunks under the
// byte-rate cap, the registration menu, and registration and login handed
// to a fixture plugin. The server runs on a simulated clock with the
// stand-in world given packs, skins and a map of known bytes; the client is
// a real ENet host that speaks the client's side of the join.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/core/BackgroundWork.h"
#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/crypto/PasswordDigest.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToServer.h"
#include "server/SvManager.h"
#include "server/plugin/GameSourceHandler.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/RawConnect.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using engine::LogCapture;

using test::FakeProcess;
using test::Quit;

// Spawning as the server player will do it, written down; with spawn off
// nobody is made, as with the stand-in.
struct RecordingParts : StandInParts {
  bool spawn = true;
  std::vector<std::string> calls;
  bool SpawnSavedPlayer(SvManager&, const User& user, ConnectionData&,
                        const std::string& templateName, const SavedPlacement& p) override {
    calls.push_back("saved " + user.ID + " " + templateName + " " +
                    (p.savedPose ? "pose " + std::to_string(p.position.x) + " place " +
                                       std::to_string(p.placeIndex)
                                 : std::string("template pose")));
    return spawn;
  }
  bool SpawnNewPlayer(SvManager&, ConnectionData& c, const std::string& skin,
                      std::size_t spawnIndex, const Persistent* persistent) override {
    calls.push_back("new " + c.username + " " + skin + " at " + std::to_string(spawnIndex) +
                    (persistent ? " with phone data" : ""));
    return spawn;
  }
};

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

// The stand-in world with three desktop packs, one Android pack, two skins
// and a map of mapRecords records of 51 bytes each.
struct JoinWorld : StandInWorld {
  std::vector<std::vector<std::uint8_t>> packBytes;
  int mapRecords = 1000;
  JoinWorld() {
    packBytes = {Bytes(2000, 1), Bytes(1357, 2), Bytes(1358, 3), Bytes(500, 4)};
    for (std::size_t i = 0; i < 3; ++i)
      desktopAssets.push_back(
          {Util::GetChecksum(std::span<const std::uint8_t>(packBytes[i])), packBytes[i]});
    androidAssets.push_back(
        {Util::GetChecksum(std::span<const std::uint8_t>(packBytes[3])), packBytes[3]});
  }
  void SetSkins(const std::vector<std::string>&) override { skins = {"CitizenM", "CitizenF"}; }
  bool BuildClientMapData() override {
    std::vector<std::uint8_t> buffer(64);
    mapData.clear();
    for (int i = 0; i < mapRecords; ++i) {
      MyWriter w(buffer);
      w.WriteObject(std::int32_t{i}, std::string(46, static_cast<char>('a' + i % 26)));
      mapData.insert(mapData.end(), w.Written().begin(), w.Written().end());
    }
    mapHash = Util::GetChecksum(std::span<const std::uint8_t>(mapData));
    return true;
  }
};

// One message as the client received it.
using test::Message;
using test::Out;

// A chunk message's sized array; the test's reader is too small for the
// reader's own array limit.
std::vector<std::uint8_t> ChunkOf(const Message& m) {
  MyReader r = m.Fields();
  const auto n = static_cast<std::size_t>(r.ReadInt32());
  EXPECT_EQ(n + 5, m.bytes.size());
  return {m.bytes.begin() + 5,
          m.bytes.begin() + 5 + static_cast<std::ptrdiff_t>(std::min(n, m.bytes.size() - 5))};
}

// The client's side of the join: records what arrives and, with ack on,
// acknowledges the 32nd chunk of a file and every chunk after it.
struct JoinClient {
  // From 127.0.0.1, or from the loopback address given.
  explicit JoinClient(const std::string& from = "")
      : host(engine::CreateEnetHost({.bind = !from.empty(), .bindAddress = from})) {}
  std::unique_ptr<engine::NetHost> host;
  engine::PeerId peer = 0;
  bool connected = false;
  std::optional<std::uint32_t> disconnected;
  std::vector<Message> received;
  bool ack = true;
  int chunks = 0;  // of the current file
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> map;

  void Service() {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type == engine::NetEventType::Disconnect) disconnected = e.data;
      if (e.type != engine::NetEventType::Receive) continue;
      Message m{{e.packet.begin(), e.packet.end()}};
      if (m.id() == ClPacket::LoadingMenu) {
        chunks = 0;
        file.clear();
      } else if (m.id() == ClPacket::AssetData || m.id() == ClPacket::MapData) {
        const auto chunk = ChunkOf(m);
        file.insert(file.end(), chunk.begin(), chunk.end());
        if (m.id() == ClPacket::MapData) map = file;
        if (++chunks >= Util::packetLimit && ack)
          Send({static_cast<std::uint8_t>(SvPacket::ResetPacketCounter)});
      }
      received.push_back(std::move(m));
    }
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    host->Send(peer, bytes, engine::Delivery::Reliable);
    host->Flush();
  }
  int Count(ClPacket id) const {
    int n = 0;
    for (const auto& m : received) n += m.id() == id;
    return n;
  }
  const Message* Last(ClPacket id) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->id() == id) return &*it;
    return nullptr;
  }
};

std::vector<std::uint8_t> Register(const std::string& name, std::uint8_t skin,
                                   std::vector<std::uint8_t> wearables, std::uint8_t language) {
  return Out(SvPacket::Register)
      .Text(name)
      .Int(1234)
      .Byte(skin)
      .Array(wearables)
      .Byte(language)
      .Text("device-1")
      .Text("https://profile.test/me")
      .Bytes();
}

std::vector<std::uint8_t> Login(const std::string& name) {
  return Out(SvPacket::Login).Text(name).Int(1234).Byte(0).Text("device-1").Text("").Bytes();
}

const std::vector<std::uint8_t> kWearables(kWearableSlotCount, 0);

class JoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    Paths::Rebuild();
    std::filesystem::create_directories(dir.path / "Maps");
    std::filesystem::create_directories(dir.path / "Plugins");
    std::filesystem::copy_file(std::filesystem::path(QW_JOIN_PLUGIN_DIR) / "joinrules.so",
                               dir.path / "Plugins" / "joinrules.so");
    engine::WriteFileAtomic(dir.path / "Maps" / "Default.qwm", "");
    engine::Time::Get().UseClock(clock);
    engine::Scenes::SetActive(&scene);
    loop.Tick();
    sv = scene.CreateObject("SvManager")
             ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
  }
  void TearDown() override {
    // The handlers first: their code lives in the plugin module.
    GameSourceHandler::Clear();
    scene.DestroyImmediate(sv->gameObject());
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }
  void Start(const std::string& extraSettings = "", int players = 16) {
    engine::WriteFileAtomic(dir.path / "settings.json",
                            R"({"port": 0, "hostName": "127.0.0.1", "players": )" +
                                std::to_string(players) + extraSettings + "}");
    sv->StartServer(engine::CommandLine(std::vector<std::string>{}));
    Frames(2);  // the map read ends a frame later
    ASSERT_NE(sv->Host(), nullptr);
  }
  // Password digests are made on workers; each frame first waits for them,
  // so a registration or login reaches the rules in the next frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(0.02);
      engine::BackgroundWork::Wait();
      loop.Tick();
    }
  }
  // Server frames with the clients serviced between them.
  void Pump(std::initializer_list<JoinClient*> clients, int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
      Frames(1);
      for (auto* c : clients) c->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void Pump(JoinClient& c, int rounds = 20) { Pump({&c}, rounds); }
  // Pumps until the client's connection has ended, at most `rounds`.
  void PumpUntilGone(JoinClient& c, int rounds = 300) {
    for (int i = 0; i < rounds && !c.disconnected; ++i) Pump(c, 1);
  }
  // Lets engine time pass in large frames, the clients serviced between.
  void Elapse(double seconds, std::initializer_list<JoinClient*> clients, double step = 0.5) {
    for (double t = 0; t < seconds; t += step) {
      clock->Advance(step);
      engine::BackgroundWork::Wait();
      loop.Tick();
      for (auto* c : clients) c->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Pumps until the client holds a message of that id, at most `rounds`.
  bool PumpUntil(JoinClient& c, ClPacket id, int rounds = 400) {
    for (int i = 0; i < rounds && !c.Last(id); ++i) Pump(c, 1);
    return c.Last(id) != nullptr;
  }
  std::unique_ptr<JoinClient> Connect(const std::string& from = "") {
    // Many joins from one address within 30 s: only the test's own.
    sv->recentConnections.items.clear();
    auto c = std::make_unique<JoinClient>(from);
    const std::size_t before = sv->connections.size();
    c->peer = *c->host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
    for (int i = 0; i < 300 && !(c->connected && sv->connections.size() > before); ++i) Pump(*c, 1);
    EXPECT_TRUE(c->connected);
    return c;
  }
  // Connects and goes through the handshake up to the given state.
  std::unique_ptr<JoinClient> JoinTo(ConnectionStatus state, const std::string& from = "") {
    auto c = Connect(from);
    if (state >= ConnectionStatus::Ready) {
      c->Send(Out(SvPacket::Ready).Byte(0).Bytes());
      EXPECT_TRUE(PumpUntil(*c, ClPacket::TransferInfo));
    }
    if (state >= ConnectionStatus::ReceivedCache) {
      c->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(true).Bytes());
      EXPECT_TRUE(PumpUntil(*c, ClPacket::FinishedData));
    }
    if (state >= ConnectionStatus::LoadedMap) {
      c->Send(Out(SvPacket::Loaded).Bytes());
      EXPECT_TRUE(PumpUntil(*c, ClPacket::RegisterMenu));
    }
    return c;
  }
  ConnectionData* Data(const JoinClient& c) {
    for (auto& [peer, data] : sv->connections)
      if (peer == c.peer) return &data;
    return nullptr;
  }
  std::optional<std::string> RefusalText(const JoinClient& c) {
    const Message* m = c.Last(ClPacket::RegisterFail);
    if (!m) return std::nullopt;
    return m->Fields().ReadString();
  }

  test::TempDir dir{"qwjoin"};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  JoinWorld world;
  RecordingParts parts;
  FakeProcess process;
  SvManager* sv = nullptr;
};

TEST_F(JoinTest, AFullJoinFromReadyToTheRegistrationMenu) {
  Start();
  auto c = Connect();
  c->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::TransferInfo));

  MyReader info = c->Last(ClPacket::TransferInfo)->Fields();
  ASSERT_EQ(info.ReadInt32(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(info.ReadString(), world.desktopAssets[i].key);
  const std::string mapHash = info.ReadString();
  EXPECT_EQ(mapHash, world.mapHash);
  EXPECT_EQ(info.ReadInt32(), 8080);  // http.port
  EXPECT_FALSE(info.ReadBoolean());   // https
  EXPECT_FALSE(info.ReadBoolean());   // cef
  EXPECT_EQ(info.Remaining(), 0);

  // Nothing cached: every pack, then the map.
  c->Send(Out(SvPacket::Cache).Array({0, 0, 0}).Bool(false).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::FinishedData));

  // The order of the stream, with each file's announced length and chunks.
  std::vector<ClPacket> kinds;
  for (const auto& m : c->received) kinds.push_back(m.id());
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds[0], ClPacket::TransferInfo);
  EXPECT_EQ(kinds[1], ClPacket::JobData);
  EXPECT_EQ(kinds.back(), ClPacket::FinishedData);
  std::vector<std::pair<int, std::vector<int>>> files;  // announced length, chunk sizes
  std::vector<std::uint8_t> packStream;
  for (const auto& m : c->received) {
    MyReader r = m.Fields();
    if (m.id() == ClPacket::LoadingMenu) files.push_back({r.ReadInt32(), {}});
    if (m.id() == ClPacket::AssetData || m.id() == ClPacket::MapData) {
      ASSERT_FALSE(files.empty());
      ASSERT_LE(m.bytes.size(), static_cast<std::size_t>(Util::maxPacketLength));
      files.back().second.push_back(r.ReadInt32());
      if (m.id() == ClPacket::AssetData) {
        const auto bytes = ChunkOf(m);
        packStream.insert(packStream.end(), bytes.begin(), bytes.end());
      }
    }
  }
  const int mapLength = static_cast<int>(world.mapData.size());
  ASSERT_EQ(mapLength, 51000);
  std::vector<int> mapChunks(37, 1357);
  mapChunks.push_back(mapLength - 37 * 1357);
  const std::vector<std::pair<int, std::vector<int>>> expected = {
      {2000, {1357, 643}}, {1357, {1357}}, {1358, {1357, 1}}, {mapLength, mapChunks}};
  EXPECT_EQ(files, expected);
  std::vector<std::uint8_t> packs;
  for (int i = 0; i < 3; ++i)
    packs.insert(packs.end(), world.packBytes[i].begin(), world.packBytes[i].end());
  EXPECT_EQ(packStream, packs);

  // The map stream reassembled is the one whose MD5 the server announced.
  EXPECT_EQ(c->map, world.mapData);
  EXPECT_EQ(Util::GetChecksum(std::span<const std::uint8_t>(c->map)), mapHash);

  // The plugin's job, without its index.
  EXPECT_EQ(c->received[1].Fields().ReadString(),
            R"([{"jobName":"Citizen","jobDescription":"Walks about","groupIndex":0,)"
            R"("jobColor":{"r":0.25,"g":0.5,"b":1.0}}])");

  c->Send(Out(SvPacket::Loaded).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::RegisterMenu));
  MyReader menu = c->Last(ClPacket::RegisterMenu)->Fields();
  EXPECT_EQ(menu.ReadInt32(), 2);
  EXPECT_EQ(menu.ReadString(), "CitizenM");
  EXPECT_EQ(menu.ReadString(), "CitizenF");
  EXPECT_EQ(Data(*c)->connectionStatus, ConnectionStatus::LoadedMap);
  EXPECT_EQ(Data(*c)->transferStatus, TransferStatus::Finished);
}

TEST_F(JoinTest, AWebServerThatCannotRunIsAnnouncedAsOff) {
  // HTTPS has no certificate to serve with: nothing listens, and clients
  // must not be sent to it.
  LogCapture log;
  Start(R"(, "cef": true, "http": {"https": true, "port": 8443})");
  EXPECT_EQ(sv->webServer, nullptr);
  auto c = JoinTo(ConnectionStatus::Ready);
  MyReader info = c->Last(ClPacket::TransferInfo)->Fields();
  for (int i = info.ReadInt32(); i > 0; --i) info.ReadString();
  info.ReadString();                  // map hash
  EXPECT_EQ(info.ReadInt32(), 8443);  // http.port
  EXPECT_FALSE(info.ReadBoolean());   // https
  EXPECT_FALSE(info.ReadBoolean());   // cef: the web server is off
  EXPECT_EQ(info.Remaining(), 0);
  int said = 0;
  for (const auto& line : log.Lines())
    said += line.find("clients are told it is off") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// The join once more with the client's side written and read only through
// the message definitions, as the client will: what the server sends
// decodes whole, and what the definitions write the server reads.
TEST_F(JoinTest, TheClientsSideSpeaksThroughTheMessageDefinitions) {
  Start();
  auto c = Connect();
  auto send = [&](const auto& message) {
    std::vector<std::uint8_t> buffer(4096);
    MyWriter w{std::span<std::uint8_t>(buffer)};
    msg::Encode(w, message);
    c->Send({w.Written().begin(), w.Written().end()});
  };
  auto last = [&](ClPacket id) -> std::span<const std::uint8_t> {
    const Message* m = c->Last(id);
    if (!m) return {};
    return m->bytes;
  };

  send(msg::sv::Ready{0});
  ASSERT_TRUE(PumpUntil(*c, ClPacket::TransferInfo));
  MyReader r = msg::Open(last(ClPacket::TransferInfo));
  const auto info = msg::Decode<msg::cl::TransferInfo>(r);
  EXPECT_EQ(r.Remaining(), 0);
  ASSERT_EQ(info.assetKeys.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(info.assetKeys[i], world.desktopAssets[i].key);
  EXPECT_EQ(info.mapHash.view(), world.mapHash);
  EXPECT_EQ(info.httpPort, 8080);

  const std::vector<std::uint8_t> cached = {1, 0, 1};
  send(msg::sv::Cache{cached, false});
  ASSERT_TRUE(PumpUntil(*c, ClPacket::FinishedData));
  std::vector<std::uint8_t> pack, map;
  for (const auto& m : c->received) {
    if (m.id() == ClPacket::AssetData) {
      const auto data = msg::Decode<msg::cl::AssetData>(m.bytes);
      pack.insert(pack.end(), data.chunk.span().begin(), data.chunk.span().end());
    } else if (m.id() == ClPacket::MapData) {
      const auto data = msg::Decode<msg::cl::MapData>(m.bytes);
      map.insert(map.end(), data.chunk.span().begin(), data.chunk.span().end());
    }
  }
  EXPECT_EQ(pack, world.packBytes[1]);
  EXPECT_EQ(map, world.mapData);
  EXPECT_EQ(msg::Decode<msg::cl::JobData>(last(ClPacket::JobData)).jobs.str(),
            R"([{"jobName":"Citizen","jobDescription":"Walks about","groupIndex":0,)"
            R"("jobColor":{"r":0.25,"g":0.5,"b":1.0}}])");

  send(msg::sv::Loaded{});
  ASSERT_TRUE(PumpUntil(*c, ClPacket::RegisterMenu));
  const auto menu = msg::Decode<msg::cl::RegisterMenu>(last(ClPacket::RegisterMenu));
  ASSERT_EQ(menu.skins.size(), 2u);
  EXPECT_EQ(menu.skins[1], "CitizenF");

  const std::vector<std::uint8_t> wearables = {1, 2, 3, 4, 5, 6, 7, 8};
  send(msg::sv::Register{"ann", 1234, 1, wearables, 9, "device-1", "https://profile.test/me"});
  Pump(*c, 20);
  const auto fail = msg::Decode<msg::cl::RegisterFail>(last(ClPacket::RegisterFail));
  EXPECT_EQ(fail.message.view(),
            "register ann pw ok skin 1 wear 12345678 lang 9 device device-1 profile "
            "https://profile.test/me");
}

TEST_F(JoinTest, TheWindowHoldsTheThirtyThirdChunkUntilAnAcknowledgement) {
  Start();
  auto c = Connect();
  c->ack = false;
  c->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::TransferInfo));
  c->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(false).Bytes());
  Pump(*c, 60);
  EXPECT_EQ(c->Count(ClPacket::MapData), 32);
  EXPECT_EQ(c->Count(ClPacket::FinishedData), 0);
  EXPECT_EQ(Data(*c)->packetCounter, 32);
  EXPECT_EQ(Data(*c)->transferStatus, TransferStatus::Running);

  // One acknowledgement reopens the window for the 6 chunks left.
  c->Send(Out(SvPacket::ResetPacketCounter).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::FinishedData));
  EXPECT_EQ(c->Count(ClPacket::MapData), 38);
  EXPECT_EQ(c->Count(ClPacket::AssetData), 0);
  EXPECT_EQ(c->map, world.mapData);
}

TEST_F(JoinTest, WhatTheClientHoldsIsNotSent) {
  Start();
  // Everything cached: job data and the end only.
  auto all = JoinTo(ConnectionStatus::Ready);
  all->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(true).Bytes());
  ASSERT_TRUE(PumpUntil(*all, ClPacket::FinishedData));
  std::vector<ClPacket> kinds;
  for (const auto& m : all->received) kinds.push_back(m.id());
  EXPECT_EQ(kinds, (std::vector<ClPacket>{ClPacket::TransferInfo, ClPacket::JobData,
                                          ClPacket::FinishedData}));
  EXPECT_EQ(Data(*all)->transferStatus, TransferStatus::Broken);  // never set

  // The second of three packs missing, the map held.
  auto second = JoinTo(ConnectionStatus::Ready);
  second->Send(Out(SvPacket::Cache).Array({1, 0, 1}).Bool(true).Bytes());
  ASSERT_TRUE(PumpUntil(*second, ClPacket::FinishedData));
  kinds.clear();
  for (const auto& m : second->received) kinds.push_back(m.id());
  EXPECT_EQ(kinds,
            (std::vector<ClPacket>{ClPacket::TransferInfo, ClPacket::JobData, ClPacket::LoadingMenu,
                                   ClPacket::AssetData, ClPacket::FinishedData}));
  EXPECT_EQ(second->file, world.packBytes[1]);
}

TEST_F(JoinTest, AnAndroidClientIsOfferedTheAndroidPacksAndCacheFlagsMustMatchThem) {
  Start();
  auto c = Connect();
  c->Send(Out(SvPacket::Ready).Byte(11).Bytes());
  ASSERT_TRUE(PumpUntil(*c, ClPacket::TransferInfo));
  MyReader info = c->Last(ClPacket::TransferInfo)->Fields();
  ASSERT_EQ(info.ReadInt32(), 1);
  EXPECT_EQ(info.ReadString(), world.androidAssets[0].key);

  // The desktop table's length is wrong for this client.
  c->Send(Out(SvPacket::Cache).Array({0, 0, 0}).Bool(false).Bytes());
  Pump(*c, 40);
  EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ClientIssue));
  EXPECT_EQ(c->Count(ClPacket::JobData), 0);

  // A damaged Cache is logged and judged by what was read.
  auto damaged = Connect();
  damaged->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(PumpUntil(*damaged, ClPacket::TransferInfo));
  LogCapture log;
  damaged->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bytes());  // no map flag
  ASSERT_TRUE(PumpUntil(*damaged, ClPacket::FinishedData));
  EXPECT_TRUE(log.Contains("[SVR] Cache packet error: "));
  EXPECT_EQ(damaged->Count(ClPacket::MapData), 38);
}

TEST_F(JoinTest, CacheFlagsMustBePresentEvenWithoutPacks) {
  world.desktopAssets.clear();
  Start();
  auto good = JoinTo(ConnectionStatus::Ready);
  good->Send(Out(SvPacket::Cache).Array({}).Bool(true).Bytes());
  ASSERT_TRUE(PumpUntil(*good, ClPacket::FinishedData));

  auto bad = JoinTo(ConnectionStatus::Ready);
  bad->Send(Out(SvPacket::Cache).Int(-1).Bool(true).Bytes());
  Pump(*bad, 30);
  EXPECT_EQ(bad->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ClientIssue));
}

TEST_F(JoinTest, TheByteRateCapHoldsChunksBackServerWide) {
  // Below one chunk message: about one chunk a second.
  Start(R"(, "maxTransferRate": 0)");
  auto c = JoinTo(ConnectionStatus::Ready);
  c->Send(Out(SvPacket::Cache).Array({0, 1, 1}).Bool(true).Bytes());
  Pump(*c, 25);  // 0.5 s
  EXPECT_EQ(c->Count(ClPacket::AssetData), 1);
  Pump(*c, 50);  // 1.5 s
  EXPECT_EQ(c->Count(ClPacket::AssetData), 2);
  ASSERT_TRUE(PumpUntil(*c, ClPacket::FinishedData));
  EXPECT_EQ(c->file, world.packBytes[0]);
  EXPECT_EQ(sv->bytesSent, 1362u + 648u);
}

TEST(TransferRate, CountsTheBytesSinceTheOldestSampleAcrossAWrap) {
  SvManager sv(ServerServices{});
  EXPECT_EQ(sv.TransferRate(), 0u);
  sv.transferData = {0xFFFFFF00u, 0xFFFFFFF0u};
  sv.bytesSent = 0x100;
  EXPECT_EQ(sv.TransferRate(), 0x200u);
  sv.settings.maxTransferRate = 0x200;
  EXPECT_FALSE(sv.OverTransferLimit());  // equal is not over
  sv.bytesSent = 0x101;
  EXPECT_TRUE(sv.OverTransferLimit());
}

TEST_F(JoinTest, APeerLeavingMidFileBreaksItsTransferOnly) {
  Start();
  auto leaving = JoinTo(ConnectionStatus::Ready);
  auto staying = JoinTo(ConnectionStatus::Ready);
  leaving->ack = false;
  leaving->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(false).Bytes());
  Pump({leaving.get(), staying.get()}, 30);
  ASSERT_EQ(leaving->Count(ClPacket::MapData), 32);
  const std::uint32_t sent = sv->bytesSent;
  leaving->host->DisconnectNow(leaving->peer, 0);
  leaving->host->Flush();
  Pump({staying.get()}, 30);
  EXPECT_EQ(Data(*leaving), nullptr);
  EXPECT_EQ(sv->bytesSent, sent);
  // The server routines of the gone peer ended; the other joins normally.
  staying->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(false).Bytes());
  ASSERT_TRUE(PumpUntil(*staying, ClPacket::FinishedData));
  EXPECT_EQ(staying->map, world.mapData);
}

TEST_F(JoinTest, OutOfOrderHandshakeMessagesEndTheConnectionWithServerIssue) {
  Start();
  struct Case {
    ConnectionStatus state;
    std::vector<std::uint8_t> message;
  };
  const Case cases[] = {
      {ConnectionStatus::Initial, Out(SvPacket::Cache).Array({1, 1, 1}).Bool(true).Bytes()},
      {ConnectionStatus::Initial, Register("a", 0, kWearables, 0)},
      {ConnectionStatus::Initial, Out(SvPacket::Loaded).Bytes()},
      {ConnectionStatus::Ready, Out(SvPacket::Ready).Byte(0).Bytes()},
      {ConnectionStatus::Ready, Out(SvPacket::ResetPacketCounter).Bytes()},
      {ConnectionStatus::Ready, Login("a")},
      {ConnectionStatus::ReceivedCache, Out(SvPacket::Cache).Array({1, 1, 1}).Bool(true).Bytes()},
      {ConnectionStatus::ReceivedCache, Register("a", 0, kWearables, 0)},
      {ConnectionStatus::LoadedMap, Out(SvPacket::Loaded).Bytes()},
      {ConnectionStatus::LoadedMap, Out(SvPacket::ResetPacketCounter).Bytes()},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "state " << static_cast<int>(k.state) << ", id " << int(k.message[0]));
    auto c = JoinTo(k.state);
    // Requests of logged-in players are ignored before login.
    c->Send(Out(SvPacket::TransferView).Bytes());
    c->Send(Out(static_cast<SvPacket>(144)).Int(5).Bytes());
    Pump(*c, 10);
    EXPECT_FALSE(c->disconnected);
    ASSERT_NE(Data(*c), nullptr);
    c->Send(k.message);
    Pump(*c, 30);
    EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ServerIssue));
    EXPECT_EQ(Data(*c), nullptr);
  }
}

TEST_F(JoinTest, RegistrationReachesThePluginWithTheConnectionsData) {
  Start();
  auto c = JoinTo(ConnectionStatus::LoadedMap);
  const std::vector<std::uint8_t> wearables = {1, 2, 3, 4, 5, 6, 7, 8};
  c->Send(Register("  bob/smith ", 1, wearables, 9));
  Pump(*c, 20);
  EXPECT_EQ(RefusalText(*c),
            "register bob smith pw ok skin 1 wear 12345678 lang 9 device device-1 profile "
            "https://profile.test/me");
  EXPECT_FALSE(c->disconnected);
  EXPECT_EQ(Data(*c)->connectionStatus, ConnectionStatus::LoadedMap);

  // A failing handler ends the connection as the server's issue.
  auto failing = JoinTo(ConnectionStatus::LoadedMap);
  {
    LogCapture log;
    failing->Send(Register("throw", 0, kWearables, 0));
    Pump(*failing, 30);
    EXPECT_TRUE(log.Contains("[SVR] Register Exception: the plugin failed"));
    EXPECT_EQ(failing->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ServerIssue));
  }

  // A new character on a map without spawn locations is refused, not spawned.
  LogCapture log;
  c->Send(Register("spawn", 0, kWearables, 0));
  Pump(*c, 30);
  EXPECT_TRUE(log.Contains("[SVR] No spawn locations for the new player spawn"));
  EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ServerIssue));
}

TEST_F(JoinTest, AMalformedRegisterEndsOnlyThatConnection) {
  Start();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> message;
    DisconnectTypes code;
  };
  std::vector<std::uint8_t> shortList(kWearableSlotCount - 1, 0);
  const Case cases[] = {
      {"one wearable short", Register("a", 0, shortList, 0), DisconnectTypes::ClientIssue},
      {"skin equal to the skin count", Register("a", 2, kWearables, 0),
       DisconnectTypes::ClientIssue},
      {"language 10", Register("a", 0, kWearables, 10), DisconnectTypes::ClientIssue},
      {"wearable list of negative length",
       Out(SvPacket::Register).Text("a").Int(1).Byte(0).Int(-1).Byte(0).Text("").Text("").Bytes(),
       DisconnectTypes::ClientIssue},
      {"cut short", Out(SvPacket::Register).Text("a").Int(1).Bytes(), DisconnectTypes::ServerIssue},
      {"login cut short", Out(SvPacket::Login).Text("a").Bytes(), DisconnectTypes::ServerIssue},
  };
  auto bystander = JoinTo(ConnectionStatus::LoadedMap);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = JoinTo(ConnectionStatus::LoadedMap);
    LogCapture log;
    c->Send(k.message);
    Pump({c.get(), bystander.get()}, 30);
    EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(k.code));
    EXPECT_FALSE(c->Last(ClPacket::RegisterFail));  // no plugin saw it
    if (k.code == DisconnectTypes::ServerIssue) {
      EXPECT_TRUE(log.Contains(k.message[0] == 3 ? "[SVR] Register Exception: "
                                                 : "[SVR] Login Exception: "));
    }
  }
  EXPECT_FALSE(bystander->disconnected);
  bystander->Send(Login("alice"));
  Pump(*bystander, 20);
  EXPECT_EQ(RefusalText(*bystander), "login alice found no listed yes");
}

TEST_F(JoinTest, LoginUsesTheAccountsAndTheWhitelistAndIsLimited) {
  engine::WriteFileAtomic(dir.path / "whitelist.txt", "alice\n");
  Start(R"(, "whitelist": true)");
  User alice;
  alice.ID = "alice";
  sv->database->Users->Insert(alice);
  User saved;
  saved.ID = "saved";
  saved.Character.SkinIndex = 12345;  // no such template
  sv->database->Users->Insert(saved);

  auto c = JoinTo(ConnectionStatus::LoadedMap);
  struct Case {
    const char* name;
    const char* answer;
  };
  const Case cases[] = {
      {"alice", "login alice found yes listed yes"},
      {"alice", "login alice found yes listed yes"},  // each Login raises the event again
      {"bob", "login bob found no listed no"},
      {"Alice", "login Alice found no listed no"},  // exact text
      {"alice", "login alice found yes listed yes"},
      {"alice", SvManager::tooManyAttempts},  // the sixth within a minute
  };
  int refusals = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c->Send(Login(k.name));
    for (int i = 0; i < 60 && c->Count(ClPacket::RegisterFail) == refusals; ++i) Pump(*c, 1);
    ++refusals;
    EXPECT_EQ(RefusalText(*c), k.answer);
  }
  EXPECT_FALSE(c->disconnected);
  // A minute later the connection may try again (game time moves at most
  // a third of a second per frame).
  for (int i = 0; i < 200; ++i) {
    clock->Advance(0.3);
    loop.Tick();
  }
  Pump(*c, 2);
  c->Send(Login("bob"));
  Pump(*c, 20);
  EXPECT_EQ(RefusalText(*c), "login bob found no listed no");

  // A saved character whose skin template is gone.
  auto other = JoinTo(ConnectionStatus::LoadedMap);
  other->Send(Login("saved"));
  Pump(*other, 30);
  EXPECT_EQ(other->disconnected, static_cast<std::uint32_t>(DisconnectTypes::ServerIssue));
  EXPECT_TRUE(parts.calls.empty());
}

// Connection requests that are never completed (their senders may be
// forged) arrive faster than any slot frees; players still join, and the
// one too many is told the server is full.
TEST_F(JoinTest, AFloodOfConnectRequestsNeverCompletedKeepsNoPlayerOut) {
  Start("", 2);
  const long before = test::ResidentKb();
  std::uint32_t id = 0;
  auto flood = [&](int n) {
    for (int i = 0; i < n; ++i, ++id) {
      test::RawSocket forged("127.0.0." + std::to_string(2 + id % 250));
      ASSERT_TRUE(forged.Ok());
      forged.SendTo(sv->Host()->Port(), test::EnetConnectRequest(id + 1, sv->VersionHash()));
    }
    Frames(1);
  };
  flood(100);
  auto first = Connect();
  flood(100);
  auto second = Connect();
  ASSERT_NE(Data(*first), nullptr);
  ASSERT_NE(Data(*second), nullptr);
  flood(100);
  auto third = std::make_unique<JoinClient>();
  sv->recentConnections.items.clear();
  third->peer = *third->host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
  for (int i = 0; i < 300 && !third->disconnected; ++i) {
    if (i % 10 == 0) flood(5);
    Pump(*third, 1);
  }
  EXPECT_EQ(third->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Full));
  EXPECT_EQ(sv->connections.size(), 2u);
  EXPECT_LT(test::ResidentKb() - before, 32 * 1024);
}

// Connections sitting at the registration menu have a pool of their own,
// at most two from one address: players still come in, and a player who
// logs in takes a player's place, not a join's.
TEST_F(JoinTest, ConnectionsThatNeverLogInKeepNoPlayerOut) {
  Start("", 32);
  auto attempt = [&](const std::string& from) {
    auto c = std::make_unique<JoinClient>(from);
    sv->recentConnections.items.clear();
    c->peer = *c->host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
    for (int i = 0; i < 300 && !c->disconnected && !(c->connected && Data(*c)); ++i) Pump(*c, 1);
    return c;
  };
  // Eight addresses try four connections each and sit at the menu.
  std::vector<std::unique_ptr<JoinClient>> squatters;
  int full = 0;
  for (int a = 2; a < 10; ++a)
    for (int k = 0; k < 4; ++k) {
      auto c = attempt("127.0.0." + std::to_string(a));
      if (c->disconnected) {
        EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Full));
        ++full;
        continue;
      }
      c->Send(Out(SvPacket::Ready).Byte(0).Bytes());
      c->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(true).Bytes());
      squatters.push_back(std::move(c));
    }
  EXPECT_EQ(full, 16);
  EXPECT_EQ(squatters.size(), 16u);
  // A player from an address of its own still reaches the menu.
  auto player = attempt("127.0.0.20");
  ASSERT_FALSE(player->disconnected);
  player->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  EXPECT_TRUE(PumpUntil(*player, ClPacket::TransferInfo));
}

// Connections that owe the next handshake message and send nothing for
// the time-out are ended, and their places go to others; at the
// registration menu a person types, so that wait is longer.
TEST_F(JoinTest, JoinsThatStopMovingAreEndedWithTimeout) {
  Start("", 3);
  std::vector<std::unique_ptr<JoinClient>> silent;
  for (int i = 0; i < 3; ++i) silent.push_back(Connect("127.0.0." + std::to_string(i + 1)));
  auto refused = std::make_unique<JoinClient>("127.0.0.4");
  refused->peer = *refused->host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
  for (int i = 0; i < 300 && !refused->disconnected; ++i) Pump(*refused, 1);
  EXPECT_EQ(refused->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Full));

  LogCapture log;
  Elapse(9, {silent[0].get(), silent[1].get(), silent[2].get()});
  for (const auto& c : silent) EXPECT_FALSE(c->disconnected);
  Elapse(2, {silent[0].get(), silent[1].get(), silent[2].get()});
  for (auto& c : silent) PumpUntilGone(*c);
  for (const auto& c : silent)
    EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Timeout));
  EXPECT_TRUE(log.Contains("[SVR] Join timed out: 127.0.0.1 sent nothing it owed for 10 s"));
  EXPECT_TRUE(sv->connections.empty());

  // One stops acknowledging chunks; one waits at the registration menu.
  auto menu = JoinTo(ConnectionStatus::LoadedMap);
  auto stalled = JoinTo(ConnectionStatus::Ready);
  stalled->ack = false;
  stalled->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(false).Bytes());
  Pump({stalled.get(), menu.get()}, 30);
  ASSERT_EQ(stalled->Count(ClPacket::MapData), 32);
  Elapse(9, {stalled.get(), menu.get()});
  EXPECT_FALSE(stalled->disconnected);
  Elapse(2, {stalled.get(), menu.get()});
  PumpUntilGone(*stalled);
  EXPECT_EQ(stalled->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Timeout));
  EXPECT_FALSE(menu->disconnected);
  Elapse(sv->registrationTimeout, {menu.get()});
  PumpUntilGone(*menu);
  EXPECT_EQ(menu->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Timeout));
}

// Under a byte-rate cap the chunks of a file come many seconds apart: the
// client owes nothing meanwhile. After the last one it owes Loaded.
TEST_F(JoinTest, ASlowDownloadIsNeverCutButLoadedIsOwedAfterIt) {
  world.mapRecords = 100;  // 5100 bytes: four chunks
  Start(R"(, "maxTransferRate": 0)");
  auto c = JoinTo(ConnectionStatus::Ready);
  c->Send(Out(SvPacket::Cache).Array({1, 1, 1}).Bool(false).Bytes());
  Pump(*c, 5);
  const double started = engine::Time::Get().unscaledTime();
  for (int i = 0; i < 400 && !c->Last(ClPacket::FinishedData) && !c->disconnected; ++i)
    Elapse(0.5, {c.get()});
  ASSERT_TRUE(c->Last(ClPacket::FinishedData));
  EXPECT_GT(engine::Time::Get().unscaledTime() - started, 3 * sv->handshakeTimeout);
  EXPECT_FALSE(c->disconnected);
  EXPECT_EQ(c->map, world.mapData);

  // Acknowledgements nobody asked for are no progress.
  for (int i = 0; i < 4 && !c->disconnected; ++i) {
    c->Send(Out(SvPacket::ResetPacketCounter).Bytes());
    Elapse(3, {c.get()});
  }
  PumpUntilGone(*c);
  EXPECT_EQ(c->disconnected, static_cast<std::uint32_t>(DisconnectTypes::Timeout));
}

// A new connection starts no new count of attempts: they are counted per
// address, and logins also per account name.
TEST_F(JoinTest, AttemptsAreCountedPerAddressAndPerAccountNotPerConnection) {
  Start();
  auto send = [&](JoinClient& c, const std::vector<std::uint8_t>& message) {
    const int before = c.Count(ClPacket::RegisterFail);
    c.Send(message);
    for (int i = 0; i < 60 && c.Count(ClPacket::RegisterFail) == before; ++i) Pump(c, 1);
    return RefusalText(c).value_or("");
  };
  auto first = JoinTo(ConnectionStatus::LoadedMap);
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "u" + std::to_string(i);
    EXPECT_EQ(send(*first, Login(name)), "login " + name + " found no listed yes");
  }
  auto again = JoinTo(ConnectionStatus::LoadedMap);  // the same address
  EXPECT_EQ(send(*again, Login("u6")), SvManager::tooManyAttempts);
  EXPECT_EQ(send(*again, Register("u6", 0, kWearables, 0)), SvManager::tooManyAttempts);

  // One account tried from two addresses: each address has its own count.
  auto second = JoinTo(ConnectionStatus::LoadedMap, "127.0.0.2");
  auto third = JoinTo(ConnectionStatus::LoadedMap, "127.0.0.3");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(send(*second, Login("alice")), "login alice found no listed yes");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(send(*third, Login("alice")), "login alice found no listed yes");
  EXPECT_EQ(send(*third, Login("bob")), "login bob found no listed yes");
  EXPECT_EQ(send(*third, Register("carol", 0, kWearables, 0)).rfind("register carol", 0), 0u);
  EXPECT_FALSE(third->disconnected);
}

TEST_F(JoinTest, WrongPasswordsFromOtherAddressesLeaveTheOwnerIn) {
  Start();
  User alice;
  alice.ID = "alice";
  alice.PasswordHash = engine::PasswordDigest::Make(1234);
  sv->database->Users->Insert(alice);
  auto send = [&](JoinClient& c, const std::vector<std::uint8_t>& message) {
    const int before = c.Count(ClPacket::RegisterFail);
    c.Send(message);
    for (int i = 0; i < 60 && c.Count(ClPacket::RegisterFail) == before; ++i) Pump(c, 1);
    return RefusalText(c).value_or("");
  };
  const auto guess = [](std::int32_t password) {
    return Out(SvPacket::Login).Text("alice").Int(password).Byte(0).Text("d").Text("").Bytes();
  };
  // Three addresses guess until each is held back.
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    SCOPED_TRACE(from);
    auto c = JoinTo(ConnectionStatus::LoadedMap, from);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(send(*c, guess(100 + i)), "login alice found yes listed yes");
    EXPECT_EQ(send(*c, guess(200)), SvManager::tooManyAttempts);
  }
  // The owner, from an address of its own, is let in with the right one.
  auto owner = JoinTo(ConnectionStatus::LoadedMap, "127.0.0.5");
  EXPECT_EQ(send(*owner, Login("alice")), "login alice found yes listed yes");
}

TEST_F(JoinTest, ANewNameThatIsNoCleanCredentialIsRefused) {
  Start();
  const std::string refusal = "Invalid username (min: 3, max: 16)";
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"empty", ""},
      {"blanks and marks only", "  \"/ "},
      {"two characters", "ab"},
      {"3000 characters", std::string(3000, 'a')},
      {"seventeen characters", std::string(17, 'b')},
      {"a newline", "ada\n[SVR] x"},
      {"a carriage return", "ada\rbob"},
      {"ESC", "ada\x1b[31m"},
      {"NUL", std::string("ad\0a", 4)},
      {"DEL", "ada\x7f"},
      {"a C1 control",
       "ad\xc2\x85"
       "a"},
      {"zero-width space",
       "ad\xe2\x80\x8b"
       "a"},
      {"zero-width joiner",
       "ad\xe2\x80\x8d"
       "a"},
      {"right-to-left override",
       "ad\xe2\x80\xae"
       "a"},
      {"byte order mark",
       "\xef\xbb\xbf"
       "ada"},
      {"line separator",
       "ad\xe2\x80\xa8"
       "a"},
      {"soft hyphen",
       "ad\xc2\xad"
       "a"},
  };
  auto c = JoinTo(ConnectionStatus::LoadedMap);
  int refusals = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // The attempts limit is not what is tested here.
    sv->joinAttempts.items.clear();
    c->Send(Register(k.name, 0, kWearables, 0));
    for (int i = 0; i < 60 && c->Count(ClPacket::RegisterFail) == refusals; ++i) Pump(*c, 1);
    ++refusals;
    EXPECT_EQ(RefusalText(*c), refusal);
  }
  EXPECT_FALSE(c->disconnected);
  EXPECT_TRUE(parts.calls.empty());
  EXPECT_TRUE(sv->database->Users->FindAll().empty());

  // Letters of any script, and invalid UTF-8 that arrives as U+FFFD, pass on.
  for (const std::string name : {"Zoë Ångström", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "ab\xff"}) {
    SCOPED_TRACE(name);
    sv->joinAttempts.items.clear();
    c->Send(Register(name, 0, kWearables, 0));
    for (int i = 0; i < 60 && c->Count(ClPacket::RegisterFail) == refusals; ++i) Pump(*c, 1);
    ++refusals;
    EXPECT_EQ(RefusalText(*c).value_or("").rfind("register ", 0), 0u);
  }
}

TEST_F(JoinTest, SpawnOperationsChooseThePlacementAndRefuseWhatCannotSpawn) {
  Start();
  sv->connections.emplace(7u, ConnectionData(7u));
  ConnectionData& c = sv->connections.at(7u);
  c.username = "carol";
  User user;
  user.ID = "carol";
  user.Character.SkinIndex = Util::GetPrefabIndex("CitizenF");
  user.Character.Position = {3, 4, 5};

  struct Case {
    const char* mapName;
    int placeIndex;
    const char* call;
  };
  const Case cases[] = {
      {"Default", 0, "saved carol CitizenF pose 3.000000 place 0"},
      {"default", 0, "saved carol CitizenF template pose"},  // another map's name
      {"Default", 4, "saved carol CitizenF template pose"},  // a place this map lacks
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.call);
    user.Character.MapName = k.mapName;
    user.Character.PlaceIndex = k.placeIndex;
    parts.calls.clear();
    sv->LoadSavedPlayer(user, c);
    EXPECT_EQ(parts.calls, std::vector<std::string>{k.call});
  }

  // New players: a spawn location drawn from those of the map.
  sv->spawnLocations.resize(3);
  c.skinIndex = 1;
  std::set<std::string> spawns;
  for (int i = 0; i < 60; ++i) {
    parts.calls.clear();
    sv->AddNewPlayer(c, nullptr);
    ASSERT_EQ(parts.calls.size(), 1u);
    spawns.insert(parts.calls[0]);
  }
  EXPECT_EQ(spawns, (std::set<std::string>{"new carol CitizenF at 0", "new carol CitizenF at 1",
                                           "new carol CitizenF at 2"}));
  Persistent phone;
  parts.calls.clear();
  sv->AddNewPlayer(c, &phone);
  ASSERT_EQ(parts.calls.size(), 1u);
  EXPECT_NE(parts.calls[0].find("with phone data"), std::string::npos);
  EXPECT_TRUE(sv->Connected(7u));

  // Refusals end the connection.
  parts.spawn = false;
  LogCapture log;
  sv->AddNewPlayer(c, nullptr);
  EXPECT_TRUE(log.Contains("[SVR] Could not spawn the new player carol"));
  EXPECT_FALSE(sv->Connected(7u));
}

}  // namespace
}  // namespace qw
