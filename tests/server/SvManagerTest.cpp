// The server manager on a simulated clock, with its neighbours faked and a
// real ENet host on a free loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/ConsoleHandler.h"
#include "server/SvManager.h"
#include "server/plugin/GameSourceHandler.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace qw {
namespace {

using engine::LogCapture;

using test::FakeProcess;
using test::Quit;

// The manager's events as the plugin host's registry delivers them.
struct EventLog {
  // The frame number lets a test tell one raise per frame from several raises within the same
  // frame.
  std::vector<std::pair<GameSourceEvent, int64_t>> raised;  // event, frame
  // The handlers capture this, so the log must stay at its address for as long as they are
  // registered.
  EventLog() {
    for (GameSourceEvent e : {GameSourceEvent::ManagerStart, GameSourceEvent::ManagerUpdate,
                              GameSourceEvent::ManagerFixedUpdate, GameSourceEvent::ManagerSave,
                              GameSourceEvent::ManagerLoad})
      GameSourceHandler::Add(
          e, EventHandler::FromCallable("log", [this, e](SvManager*) { Record(e); }),
          ExecutionMode::Event);
    // Added apart from the loop because this event's handler takes no SvManager argument.
    GameSourceHandler::Add(
        GameSourceEvent::ManagerReadGroups,
        EventHandler::FromCallable("log", [this] { Record(GameSourceEvent::ManagerReadGroups); }),
        ExecutionMode::Event);
  }
  // The registry is global and its handlers point at this log, so they are removed before the log
  // goes away.
  ~EventLog() { GameSourceHandler::Clear(); }
  void Record(GameSourceEvent e) { raised.emplace_back(e, engine::Time::Get().frameCount()); }
  int Count(GameSourceEvent e) const {
    int n = 0;
    for (auto& r : raised) n += r.first == e;
    return n;
  }
};

// The stand-in world with the steps it is asked for written down.
struct FakeWorld : StandInWorld {
  std::vector<std::string> calls;
  // Set to false, it makes the client map data step fail; the call is still written down.
  bool buildable = true;
  bool BuildClientMapData() override {
    calls.push_back("map data");
    return buildable && StandInWorld::BuildClientMapData();
  }
  void RegisterPlaces() override { calls.push_back("places"); }
  void EnableNavModifiers() override { calls.push_back("nav modifiers"); }
  void InitializeWaypointGroups(SvManager&) override { calls.push_back("waypoints"); }
  void FillJobPools(SvManager&) override { calls.push_back("job pools"); }
  MapObjectCounts RegisterMapEntities(SvManager&) override {
    // Registers nothing and only reports nonzero counts. The start-up test relies on no "No spawn
    // locations found" line being logged with them.
    calls.push_back("entities");
    return {1, 1};
  }
  void ExtendApartmentNavMesh(SvManager&) override { calls.push_back("apartments"); }
};

using FakeParts = StandInParts;

// Gives a test one manager in its own temporary program folder, driven by hand through Frames and
// Start. Clock, active scene and folder overrides are process-wide, so SetUp replaces them and
// TearDown puts them back for the next test.
class ServerManager : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    // Has to follow both overrides, since the paths are worked out anew from the folders set at
    // this moment.
    Paths::Rebuild();
    std::filesystem::create_directories(dir.path / "Maps");
    engine::Time::Get().UseClock(clock);
    engine::Time::Get().SetFixedDeltaTime(0.04f);
    engine::Scenes::SetActive(&scene);
    // Ticked before the manager exists, so this first frame reaches none of its callbacks.
    loop.Tick();
    // The manager gets plain pointers to the fixture's fakes, which lets a test change them, such
    // as world.buildable, after SetUp.
    sv = scene.CreateObject("SvManager")
             ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
  }
  void TearDown() override {
    // The scene is a member of this fixture and is about to be destroyed, so it must not stay the
    // active one.
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }
  void WriteSettings(const std::string& json) {
    engine::WriteFileAtomic(dir.path / "settings.json", json);
  }
  void AddMap(const std::string& name, const std::string& text = "") {
    engine::WriteFileAtomic(dir.path / "Maps" / (name + ".qwm"), text);
  }
  // Moves simulated time only: 50 frames at the default dt are one second for the server and take
  // no real waiting. The clock is advanced before the tick so that the frame sees the new time.
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(dt);
      loop.Tick();
    }
  }
  // Runs start-up; the exit code when it ended the process.
  std::optional<int> Start(std::vector<std::string> args = {}) {
    // The fake process reports its end by throwing Quit, which unwinds out of the start-up code.
    // The exception is swallowed here because the code is also kept in process.exitCode.
    try {
      sv->StartServer(engine::CommandLine(std::move(args)));
      Frames(2);  // the map read finishes a frame later
    } catch (const Quit&) {
    }
    return process.exitCode;
  }

  test::TempDir dir{"qwserver"};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  // Declared before the loop that is built on it, so it is constructed first and outlives the
  // loop.
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  FakeWorld world;
  EventLog events;
  FakeParts parts;
  FakeProcess process;
  // Not owned here: the component belongs to its object in the scene.
  SvManager* sv = nullptr;
};

// Index of the first line containing text, from `from` on; -1 when none.
int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  // The size is cast to int so that the comparison with the signed index is not a signed/unsigned
  // one; the index is signed because -1 is the "none" answer.
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

TEST_F(ServerManager, StartUpRunsItsStepsInOrderAndEndsWithTheReadyLines) {
  // Port 0 asks the system for a free UDP port, so parallel runs do not collide. The port really
  // bound is read back from Host()->Port().
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1", "players": 4})");
  AddMap("Default");
  LogCapture log;
  ASSERT_EQ(Start(), std::nullopt);

  const auto lines = log.Lines();
  int at = 0;
  for (const char* text : {"[SVR] Reading settings..",
                           "[SVR] Initializing handlers..",
                           "[SVR] Found map path: ",
                           "[SVR] Initializing API..",
                           "[GM] Reading groups..",
                           "[GM] Reading videos..",
                           "[SVR] Reading server info..",
                           "[SVR] Reading announcements..",
                           "[SVR] Registering QW Commands..",
                           "[DB] Instantiating database..",
                           "[SVR] Reading map..",
                           "[SVR] Processing map..",
                           "[SVR] Building NavMesh - Map Size: (0.00, 0.00, 0.00)",
                           "[SVR] Initializing map entities..",
                           "[SVR] Starting Host..",
                           "[SVR] Ready to serve clients on UDP port: ",
                           "[SVR] Map: Default",
                           "[SVR] Game version: 0.1.0",
                           "[SVR] DB version: 1.02",
                           "[SVR] Plugins (0):",
                           "[SVR] Asset Bundles (0):"}) {
    int next = Find(lines, text, at);
    // Must be a fatal check: with next at -1 the following line would set at to 0, and later texts
    // would be searched from the top again, losing the order.
    ASSERT_GE(next, 0) << "missing or out of order: " << text;
    // Continues behind the match, so one log line cannot serve two texts: a hit at index 4 makes
    // the next search begin at 5.
    at = next + 1;
  }
  // The settings do not turn the whitelist on, so its file is not read.
  EXPECT_EQ(Find(lines, "[SVR] Reading whitelisted users.."), -1);
  EXPECT_EQ(Find(lines, "No spawn locations found"), -1);
  ASSERT_NE(sv->Host(), nullptr);
  EXPECT_NE(Find(lines, "UDP port: " + std::to_string(sv->Host()->Port())), -1);

  // Comparing the whole list checks the order and also that no step ran twice.
  EXPECT_EQ(world.calls,
            (std::vector<std::string>{"map data", "places", "nav modifiers", "waypoints",
                                      "job pools", "entities", "apartments"}));

  EXPECT_EQ(sv->handler.size(), 145u);
  for (int i = 0; i < 145; ++i) EXPECT_TRUE(sv->handler.HasRow(static_cast<SvPacket>(i))) << i;
  // Ids 0 to 5 have a row, as the loop above requires, but no handler in it; HasRow and Find
  // therefore answer differently for them.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sv->handler.Find(static_cast<SvPacket>(i)), nullptr);
  EXPECT_TRUE(world.gameStarted());
  EXPECT_EQ(ConsoleHandler::SvManager, sv);
  // The groups watcher reads its file before the database opens.
  ASSERT_GE(events.raised.size(), 3u);
  EXPECT_EQ(events.raised[0].first, GameSourceEvent::ManagerReadGroups);
  EXPECT_EQ(events.raised[1].first, GameSourceEvent::ManagerLoad);
  EXPECT_EQ(events.Count(GameSourceEvent::ManagerStart), 1);
  // The first start, with "settings.json" there already: the default files
  // are written all the same.
  for (const char* f : {"npc_names.txt", "skins.txt", "announcements.txt", "whitelist.txt",
                        "videos.json", "server_info.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir.path / f)) << f;
}

TEST_F(ServerManager, DefaultFilesAreWrittenAtTheVeryFirstStartOnly) {
  const char* files[] = {"npc_names.txt", "skins.txt",   "announcements.txt",
                         "whitelist.txt", "videos.json", "server_info.txt"};
  {
    // The very first start: no "settings.json" yet. It ends at the map
    // lookup (there is no map), after the files are written.
    LogCapture log;
    // No map was added, so the lookup of the default name fails and the start ends with code 1.
    EXPECT_EQ(Start(), 1);
    EXPECT_TRUE(log.Contains("Default: Map not found"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "settings.json"));
    for (const char* f : files) EXPECT_TRUE(std::filesystem::exists(dir.path / f)) << f;
  }
  // The admin deletes two of them; later starts leave them deleted and say
  // they are missing. An empty database path is the per-user "users.db".
  std::filesystem::remove(dir.path / "skins.txt");
  std::filesystem::remove(dir.path / "whitelist.txt");
  // The whitelist is turned on so that its deleted file is really asked for; otherwise the error
  // expected below would not be logged.
  WriteSettings(
      R"({"port": 0, "hostName": "127.0.0.1", "whitelist": true, "database": {"path": ""}})");
  AddMap("Default");
  // Two passes, so that a file quietly recreated by the first later start would be noticed by the
  // second.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    // A new world for each manager, so that no host or recorded step carries over from the pass
    // before.
    FakeWorld w;
    // The fake process is shared and still holds the 1 from the first start.
    process.exitCode.reset();
    auto* m =
        scene.CreateObject("m")->AddComponent<SvManager>(ServerServices{&w, &parts, &process});
    LogCapture log;
    std::optional<int> code;
    try {
      m->StartServer(engine::CommandLine(std::vector<std::string>{}));
      Frames(2);
    } catch (const Quit& q) {
      code = q.code;
    }
    EXPECT_EQ(code, std::nullopt);
    ASSERT_NE(m->Host(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "user" / "users.db"));
    EXPECT_TRUE(log.Contains("[SVR] Error reading " + (dir.path / "skins.txt").string() + ": "));
    EXPECT_TRUE(
        log.Contains("[SVR] Error reading " + (dir.path / "whitelist.txt").string() + ": "));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "skins.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "whitelist.txt"));
    // Destroyed at once and inside the pass, because the manager points at w, which goes out of
    // scope here.
    scene.DestroyImmediate(m->gameObject());
  }
}

TEST_F(ServerManager, MapNameFromTheFirstMapArgumentMatchedExactly) {
  struct Case {
    std::vector<std::string> args;
    const char* found;  // null: not found
  };
  // The rows cover no argument, a repeated one where the first wins, a trailing -map without a
  // value, which falls back to Default, and a name differing only in case, which must not match.
  const Case cases[] = {
      {{}, "Default"},
      {{"-map", "Beta", "-map", "Gamma"}, "Beta"},
      {{"-batchmode", "-map"}, "Default"},
      {{"-map", "beta"}, nullptr},
  };
  AddMap("Default");
  AddMap("Beta");
  AddMap("Gamma");
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1"})");
  for (const auto& c : cases) {
    FakeWorld w;
    // A log per case, so the save count below covers this start alone.
    EventLog e;
    auto* m =
        scene.CreateObject("m")->AddComponent<SvManager>(ServerServices{&w, &parts, &process});
    LogCapture log;
    std::optional<int> code;
    try {
      // No frames are run afterwards: the map path is already known when StartServer returns, and
      // reading the map is not part of this test.
      m->StartServer(engine::CommandLine(c.args));
    } catch (const Quit& q) {
      code = q.code;
    }
    if (c.found) {
      EXPECT_EQ(code, std::nullopt);
      EXPECT_EQ(std::filesystem::path(m->mapPath()).stem(), c.found);
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_TRUE(log.Contains("[SVR] beta: Map not found. Closing in 2000ms.."));
      // The map lookup comes before the API is set up, so a missing map must end the start without
      // reaching that step.
      EXPECT_FALSE(log.Contains("[SVR] Initializing API.."));
      EXPECT_EQ(e.Count(GameSourceEvent::ManagerSave), 0);  // no database yet
    }
    scene.DestroyImmediate(m->gameObject());
  }
}

TEST_F(ServerManager, ABrokenMapEndsTheStartWithItsReason) {
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1"})");
  // The first line parses and the second does not, so the logged reason has to carry line number
  // 2.
  AddMap("Default", "{\"a\": 1}\n{broken\n");
  LogCapture log;
  EXPECT_EQ(Start(), 1);
  // The wait before closing is recorded by the fake process, not slept, so the test does not take
  // two seconds.
  EXPECT_EQ(process.sleeps, std::vector<int>{2000});
  EXPECT_TRUE(log.Contains("Default.qwm:2:"));
  EXPECT_EQ(sv->Host(), nullptr);
}

TEST_F(ServerManager, AMapThatCannotBeStreamedEndsTheStart) {
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1"})");
  AddMap("Default");
  // The empty map file itself reads without trouble in the other tests; only the client data step
  // fails here.
  world.buildable = false;
  LogCapture log;
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(
      log.Contains("[SVR] Default: the map cannot be sent to clients. Closing in 2000ms.."));
  EXPECT_EQ(sv->Host(), nullptr);
}

TEST_F(ServerManager, APlayerLimitAtTheTopOfItsRangeEndsTheStartWithoutOverflow) {
  // The host holds one peer more than the limit; that sum must not wrap.
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1", "players": 2147483647})");
  AddMap("Default");
  LogCapture log;
  // 2147483647 is the largest 32-bit signed value, so limit + 1 does not fit. The start must end
  // in the ordinary "no host" way, with code 1.
  EXPECT_EQ(Start(), 1);
  EXPECT_TRUE(log.Contains("[SVR] Host not set correctly. Closing in 2000ms.."));
  EXPECT_EQ(sv->Host(), nullptr);
}

TEST_F(ServerManager, ShutdownWithAndWithoutAReason) {
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1", "cef": true,
                    "http": {"port": 0, "internalHost": "127.0.0.1"}})");
  AddMap("Default");
  ASSERT_EQ(Start(), std::nullopt);
  // A port of 0 is not a port: the web server is refused, the server runs.
  EXPECT_EQ(sv->webServer, nullptr);
  // Checked first so that the null database after ForceQuit shows it was closed and not that it
  // was never opened.
  ASSERT_NE(sv->database, nullptr);

  LogCapture log;
  try {
    sv->ForceQuit();
    // Reached only if ForceQuit returns. It must not: callers count on nothing running after it.
    FAIL();
  } catch (const Quit& q) {
    // Without a reason the exit counts as a normal one: code 0, no wait and no closing line, but
    // the save event is still raised before the database is closed.
    EXPECT_EQ(q.code, 0);
  }
  EXPECT_TRUE(process.sleeps.empty());
  EXPECT_FALSE(log.Contains("Closing in"));
  EXPECT_EQ(events.raised.back().first, GameSourceEvent::ManagerSave);
  EXPECT_EQ(sv->database, nullptr);
}

TEST_F(ServerManager, ShutdownWithAReasonWaitsSavesAndStopsTheWebServer) {
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1"})");
  AddMap("Default");
  ASSERT_EQ(Start(), std::nullopt);
  // Built by hand, because these settings do not ask for a web server. Given directly to
  // StaticWebServer, port 0 does work and picks a free port.
  sv->webServer = std::make_unique<engine::StaticWebServer>(
      engine::StaticWebServer::Options{.host = "127.0.0.1", .port = 0, .folder = dir.path});
  ASSERT_TRUE(sv->webServer->Start());

  LogCapture log;
  try {
    sv->ForceQuit("Host not set correctly");
    FAIL();
  } catch (const Quit& q) {
    // The same call with a reason ends with 1 and waits 2000 ms; saving and closing the database
    // happen in both cases.
    EXPECT_EQ(q.code, 1);
  }
  EXPECT_TRUE(log.Contains("[SVR] Host not set correctly. Closing in 2000ms.."));
  EXPECT_EQ(process.sleeps, std::vector<int>{2000});
  EXPECT_EQ(events.Count(GameSourceEvent::ManagerSave), 1);
  EXPECT_EQ(sv->database, nullptr);
  EXPECT_EQ(sv->webServer, nullptr);
}

TEST_F(ServerManager, SinglePlayerWatchdogQuitsWithoutAPeer) {
  // Only the host is started, without StartServer, so the watchdog routine runs alone and its
  // times can be counted from here.
  ASSERT_NE(world.StartHost(8, 0, "127.0.0.1"), nullptr);
  LogCapture log;
  sv->StartRoutine(sv->SingleplayerLoop());
  Frames(10);  // 0.2 s
  // The marker file appears between 0.2 s and 0.26 s: not yet after 10 frames, but there after 13.
  EXPECT_FALSE(std::filesystem::exists(Paths::serverStartedFile));
  Frames(3);
  EXPECT_TRUE(std::filesystem::exists(Paths::serverStartedFile));
  // Brings the total to 253 frames, 5.06 s after the routine started, and the process must still
  // be running.
  Frames(240);  // 4.8 s after the marker
  EXPECT_TRUE(process.sleeps.empty());
  Frames(20);  // past 5 s: the watchdog ends the process
  EXPECT_TRUE(log.Contains("[SVR] Single-player terminated. Closing in 2000ms.."));
  // Code 0 although a reason is logged and the wait is made, unlike the failed start-ups, which
  // end with 1.
  EXPECT_EQ(process.exitCode, 0);
  EXPECT_EQ(process.sleeps, std::vector<int>{2000});
}

TEST_F(ServerManager, SinglePlayerWatchdogQuitsSoonAfterTheLastPeerLeaves) {
  ASSERT_NE(world.StartHost(8, 0, "127.0.0.1"), nullptr);
  LogCapture log;
  sv->StartRoutine(sv->SingleplayerLoop());
  // One second without a peer, well inside the five seconds the watchdog allows at the beginning.
  Frames(50);
  // An entry in connections is enough to count as a client; no real peer is behind it.
  sv->connections.emplace(1u, ConnectionData(1u));
  // Twice the initial allowance, so a deadline that ignored the client would have fired by now.
  Frames(500);  // 10 s with a client
  EXPECT_FALSE(log.Contains("Single-player terminated"));
  sv->connections.clear();
  // The five seconds are not granted again after a client has left: the end must come within these
  // 14 frames.
  Frames(14);  // 0.28 s
  EXPECT_TRUE(log.Contains("Single-player terminated"));
}

TEST_F(ServerManager, ManagerUpdateOncePerFrameAndFixedUpdateOnlyOnceStarted) {
  {
    // Kept in its own scope so that this registry connection is gone before StartServer sets up
    // its own. With the registry connected, a zero count shows that the manager itself holds the
    // event back until it has started.
    QWAPI early(dir.path / "Plugins");  // connects the registry
    sv->OnPhysicsStep();
    EXPECT_EQ(events.Count(GameSourceEvent::ManagerFixedUpdate), 0);
  }
  WriteSettings(R"({"port": 0, "hostName": "127.0.0.1"})");
  AddMap("Default");
  ASSERT_EQ(Start(), std::nullopt);
  sv->OnPhysicsStep();
  EXPECT_EQ(events.Count(GameSourceEvent::ManagerFixedUpdate), 1);

  // Drops the events of start-up, whose frames also raised updates.
  events.raised.clear();
  Frames(50);
  ASSERT_EQ(events.Count(GameSourceEvent::ManagerUpdate), 50);
  // A set folds equal frame numbers together. Two updates in one frame and none in another would
  // still make 50 events, but only 49 numbers.
  std::set<int64_t> frames;
  for (auto& [e, frame] : events.raised)
    if (e == GameSourceEvent::ManagerUpdate) frames.insert(frame);
  EXPECT_EQ(frames.size(), 50u);

  // A failing handler is logged and the loop goes on.
  GameSourceHandler::Add(
      GameSourceEvent::ManagerUpdate,
      EventHandler::FromCallable("fails", [](SvManager*) { throw std::runtime_error("boom"); }),
      ExecutionMode::Event);
  LogCapture log;
  events.raised.clear();
  Frames(3);
  EXPECT_TRUE(log.Contains("[SVR] Error in ManagerUpdate: "));
  EXPECT_TRUE(log.Contains("boom"));
  Frames(3);
  // Asks only that updates still arrive after the failure, not how many of the six frames
  // delivered one to the log beside the failing handler.
  EXPECT_GE(events.Count(GameSourceEvent::ManagerUpdate), 1);
}

// A real ENet client next to the server's frames.
struct TestClient {
  std::unique_ptr<engine::NetHost> host = engine::CreateEnetHost({});
  engine::PeerId peer = 0;
  bool connected = false;
  // Empty until a disconnect arrives, then the reason the server sent with it, to be compared with
  // DisconnectTypes.
  std::optional<std::uint32_t> disconnected;
  std::vector<std::vector<std::uint8_t>> received;
  void Service() {
    engine::NetEvent e;
    // Drains the events waiting at this moment, since one Service call hands out a single event.
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type == engine::NetEventType::Disconnect) disconnected = e.data;
      // Copies the bytes out, because e is reused by the next Service call.
      if (e.type == engine::NetEventType::Receive)
        received.emplace_back(e.packet.begin(), e.packet.end());
    }
  }
  void Send(std::vector<std::uint8_t> bytes) {
    host->Send(peer, bytes, engine::Delivery::Reliable);
    // Send only queues the packet; the flush puts it on the wire without waiting for the next
    // Service.
    host->Flush();
  }
};

// Starts a complete server for the test body and lets real clients talk to it over loopback.
class ServerLoopTest : public ServerManager {
 protected:
  void SetUp() override {
    ServerManager::SetUp();
    WriteSettings(R"({"port": 0, "hostName": "127.0.0.1", "players": 8})");
    AddMap("Default");
    // A fatal failure in SetUp keeps the test body from running against a server without a host.
    ASSERT_EQ(Start(), std::nullopt);
  }
  // Server frames and client services, real time between them.
  void Pump(TestClient& c, int rounds = 20) {
    // A fixed number of rounds, for checking that something does not happen: 20 rounds are 0.4 s
    // of server time and at least 40 ms of real time.
    for (int i = 0; i < rounds; ++i) {
      Frames(1);
      c.Service();
      // Packets travel through real sockets, which the simulated clock does not move.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Server frames and client services until done holds.
  ::testing::AssertionResult PumpUntil(TestClient& c, const std::function<bool()>& done) {
    // For things that must happen: it stops as soon as done holds and fails once test::kWait has
    // passed.
    return test::WaitUntil(
        done, test::kWait,
        [&] {
          Frames(1);
          c.Service();
        },
        std::chrono::milliseconds(2));
  }
  TestClient Join() {
    TestClient c;
    // The version hash travels as the connect data.
    c.peer = *c.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
    // Both ends have to know of each other before the test goes on. ASSERT cannot be used in a
    // function returning a value, so callers check the result themselves.
    EXPECT_TRUE(PumpUntil(c, [&] { return c.connected && !sv->connections.empty(); }));
    return c;
  }
};

TEST_F(ServerLoopTest, HandshakeMessagesFollowTheConnectionState) {
  TestClient c = Join();
  ASSERT_TRUE(c.connected);
  ASSERT_EQ(sv->connections.size(), 1u);
  // A reference into the map, valid only while the entry exists; it is not used after the second
  // Ready, which removes the entry.
  ConnectionData& data = sv->connections.begin()->second;

  c.Send({static_cast<std::uint8_t>(SvPacket::Ready), 0});
  EXPECT_TRUE(PumpUntil(c, [&] { return data.connectionStatus == ConnectionStatus::Ready; }));
  // Requests of joined players are ignored before login, the peer stays.
  c.Send({static_cast<std::uint8_t>(SvPacket::TransferView)});
  // An empty message has no id byte to read and must be ignored like the request before it.
  c.Send({});
  Pump(c);
  EXPECT_EQ(sv->connections.size(), 1u);
  EXPECT_FALSE(c.disconnected);
  // A second Ready is out of order.
  c.Send({static_cast<std::uint8_t>(SvPacket::Ready), 0});
  EXPECT_TRUE(PumpUntil(c, [&] { return sv->connections.empty() && c.disconnected; }));
  EXPECT_EQ(c.disconnected, static_cast<std::uint32_t>(DisconnectTypes::ServerIssue));
}

TEST_F(ServerLoopTest, SendToAllEncodesOnceAndHoldsOnlyReliableMessagesForJoiningPlayers) {
  TestClient c = Join();
  ASSERT_TRUE(c.connected);
  std::vector<PacketInfo> queue;
  // One route goes to the real client, the other is still joining and has a queue to hold its
  // messages.
  parts.humans = {HumanRoute{sv->connections.begin()->first, false, nullptr},
                  HumanRoute{0, true, &queue}};
  sv->SendToAll(Channel::Reliable, msg::cl::UpdateTime{2.5f});
  sv->SendToAll(Channel::Unsequenced, msg::cl::UpdateTime{3.5f});
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0].channel, Channel::Reliable);
  // After one leading byte come the four bytes of 2.5f as a little-endian float, 0x40200000.
  EXPECT_EQ(queue[0].buffer, (std::vector<std::uint8_t>{0, 0, 0, 0x20, 0x40}));
  ASSERT_TRUE(PumpUntil(c, [&] { return c.received.size() >= 2; }));
  // Gives a surplus third packet time to arrive before the exact count is checked.
  Pump(c);
  ASSERT_EQ(c.received.size(), 2u);
  // The joined client gets the very bytes that were queued for the joining one.
  EXPECT_EQ(c.received[0], queue[0].buffer);
}

TEST_F(ServerLoopTest, KickedAddressIsRefusedOnReturn) {
  TestClient c = Join();
  ASSERT_EQ(sv->connections.size(), 1u);
  sv->KickConnection(sv->connections.begin()->first);
  EXPECT_TRUE(PumpUntil(c, [&] { return c.disconnected.has_value(); }));
  EXPECT_EQ(c.disconnected, static_cast<std::uint32_t>(DisconnectTypes::Kicked));
  EXPECT_TRUE(sv->connections.empty());
  // A separate host while the first still exists, so the refusal rests on the address and not on
  // the old peer.
  TestClient again;
  again.peer = *again.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
  EXPECT_TRUE(PumpUntil(again, [&] { return again.disconnected.has_value(); }));
  EXPECT_EQ(again.disconnected, static_cast<std::uint32_t>(DisconnectTypes::Kicked));
}

TEST_F(ServerLoopTest, BannedAddressIsRefused) {
  Ban ban;
  ban.IP = "127.0.0.1";
  ban.Reason = "test";
  // Inserted after the server has started, so the check on connecting must see bans added since
  // then.
  sv->database->Bans->Insert(ban);
  TestClient banned;
  banned.peer = *banned.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
  EXPECT_TRUE(PumpUntil(banned, [&] { return banned.disconnected.has_value(); }));
  EXPECT_EQ(banned.disconnected, static_cast<std::uint32_t>(DisconnectTypes::Banned));
  EXPECT_TRUE(sv->connections.empty());
}

TEST(EntityIDs, FreedIDsFirstOldestFirstThenCountPlusOne) {
  SvManager sv(ServerServices{});
  EXPECT_EQ(sv.NewEntityID(), 1);  // an empty server
  sv.ReturnID(3);
  sv.ReturnID(5);
  EXPECT_EQ(sv.NewEntityID(), 3);
  EXPECT_EQ(sv.NewEntityID(), 5);
  // NewEntityID does not register anything, so the count is still 0 and the same 1 comes back once
  // the freed IDs are used up.
  EXPECT_EQ(sv.NewEntityID(), 1);  // registered count + 1
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

using engine::Bounds;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(DroppedItems, LieOnTheirThinnestSideFacingAlongTheSurface) {
  struct Case {
    const char* name;
    Bounds bounds;
    Vector3 normal, direction;
    Vector3 thinAxis;  // the local axis that must end up along the normal
    Vector3 forward;   // where the rotated forward must point
    // Half the thin size, less or plus the centre's offset, depending on which side lies down: 0.1
    // - 0.05 = 0.05 in the first case, 0.05 + 0.02 = 0.07 for the thin width.
    float lift;        // distance from the hit point along the normal
  };
  const Vector3 up{0, 1, 0};
  const Case cases[] = {
      {"depth thinnest",
       Bounds({0, 0, 0.05f}, {2, 1, 0.2f}),
       up,
       {0, 0, 1},
       {0, 0, 1},
       {0, 0, 0},
       0.05f},
      {"x and y equal, below z: y side",
       Bounds({0, 0.1f, 0}, {0.2f, 0.2f, 1}),
       up,
       {0, 0, 1},
       {0, 1, 0},
       {0, 0, 1},
       0},
      {"width thinnest",
       Bounds({0.02f, 0, 0}, {0.1f, 1, 2}),
       up,
       {1, 0, 0},
       {1, 0, 0},
       {0, 0, 0},
       0.07f},
      {"at a slant",
       Bounds({}, {1, 0.2f, 1}),
       up,
       Vector3{1, -1, 0}.Normalized(),
       {0, 1, 0},
       {1, 0, 0},
       0.1f},
      {"straight into the surface",
       Bounds({}, {1, 0.2f, 1}),
       up,
       {0, -1, 0},
       {0, 1, 0},
       {0, 0, 1},
       0.1f},
  };
  const Vector3 hit{3, 4, 5};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pose = SvManager::GetDropPose(c.bounds, hit, c.normal, c.direction);
    ExpectNear(pose.position, hit + c.normal * c.lift);
    const Vector3 thin = pose.rotation * c.thinAxis;
    // Either face may be up, so only the size of the dot product counts.
    EXPECT_NEAR(std::abs(Vector3::Dot(thin, c.normal)), 1, 1e-4f);
    // A zero forward marks the cases where the thin axis is not y and the direction is left
    // unchecked.
    if (c.forward.SqrMagnitude() > 0) ExpectNear(pose.rotation * Vector3{0, 0, 1}, c.forward);
  }
  // Straight into the surface: only the base rotation is left.
  auto pose = SvManager::GetDropPose(Bounds({}, {1, 0.2f, 1}), hit, up, {0, -1, 0});
  // The loop accepts the y axis with either sign; checking x as well as forward leaves only the
  // unrotated pose.
  ExpectNear(pose.rotation * Vector3{1, 0, 0}, {1, 0, 0});
}

}  // namespace
}  // namespace qw
