// The server's periodic routines on a simulated clock, with a real ENet
// host and real ENet clients on loopback. The humans stand in for the
// server player: entities of the scene whose server half names a client's
// connection, and the human routes the manager sends to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <set>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/core/Scenes.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/Group.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/NetPump.h"
#include "tests/support/PlayerLink.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {
namespace {

using test::FakeProcess;
using HumanLink = test::PlayerLink;
using Body = test::UpdatableBody;

// Runs a started SvManager on a simulated clock and checks what reaches its clients, what it logs
// and what it changes in the scene. Frames drives everything: it moves the clock, ticks the loop,
// then lets each client collect its packets. A test calls Connect before Human, because a human's
// server half needs the peer number the server gave that client. The command and master tests use
// the same fixture under other suite names. Time, paths and the active scene are global, so SetUp
// redirects them and TearDown puts them back.
struct Client {
  std::unique_ptr<engine::NetHost> host = engine::CreateEnetHost({});
  // The client's own number for the server. It is not interchangeable with serverSide, which was
  // handed out by the other host.
  engine::PeerId peer = 0;
  engine::PeerId serverSide = 0;  // the server's peer of this client
  bool connected = false;
  std::vector<std::vector<std::uint8_t>> received;
  // Takes events until none is left, so received holds the packets in order of arrival. The bytes
  // are copied because the next round reuses the event.
  void Service() {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type == engine::NetEventType::Receive)
        received.emplace_back(e.packet.begin(), e.packet.end());
    }
  }
  // Selects by the first byte, the packet ID, and leaves that byte in the copies, so payload
  // offsets in the tests start at 1. Empty messages are skipped before that byte is read.
  std::vector<std::vector<std::uint8_t>> Of(ClPacket id) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& m : received)
      if (!m.empty() && m[0] == static_cast<std::uint8_t>(id)) out.push_back(m);
    return out;
  }
  // The entity IDs of every UpdateSmooth record received.
  std::set<std::int32_t> UpdatedIDs() const {
    // Records of 32 bytes follow the ID byte: a message of 65 bytes has them at 1 and 33. A
    // shorter rest at the end is ignored, and an entity updated many times counts once.
    std::set<std::int32_t> ids;
    for (const auto& m : Of(ClPacket::UpdateSmooth))
      for (std::size_t at = 1; at + 32 <= m.size(); at += 32) {
        std::int32_t id;
        // Records start at an odd offset, so the ID is copied out instead of being read through a
        // cast pointer.
        std::memcpy(&id, m.data() + at, 4);
        ids.insert(id);
      }
    return ids;
  }
};

struct HumanParts : StandInParts {
  std::vector<std::pair<std::string, std::vector<CommandValue>>> playerCommands;
  void PlayerCommand(SvManager&, const std::string& name, ShPlayer&,
                     std::span<const CommandValue> values) override {
    // The span only views the caller's values, so they are copied to stay readable after the call
    // returns.
    playerCommands.emplace_back(name, std::vector<CommandValue>(values.begin(), values.end()));
  }
};

// The world with the master's address fetch held open: the test answers
// it when it likes, as a web reply would arrive later.
struct MasterWorld : StandInWorld {
  std::function<void(std::optional<std::string>)> pending;
  int fetches = 0;
  // Set from the fake master's port before the address is answered, since that port is known only
  // once its host exists.
  std::uint16_t masterPort = 0;
  void FetchMasterAddress(std::function<void(std::optional<std::string>)> done) override {
    ++fetches;
    pending = std::move(done);
  }
  std::uint16_t MasterPort() const override { return masterPort; }
  // Needs a fetch that is still waiting; calling an empty std::function throws. The callback is
  // moved out and pending cleared before the call, so a new fetch started from inside it is kept
  // and not wiped afterwards.
  void Answer(std::optional<std::string> reply) {
    auto done = std::move(pending);
    pending = nullptr;
    done(std::move(reply));
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    // Comes after the overrides so that the paths are worked out from the temporary folder.
    // TearDown rebuilds them again once the overrides are lifted.
    Paths::Rebuild();
    std::filesystem::create_directories(dir.path / "Maps");
    engine::WriteFileAtomic(dir.path / "Maps" / "Default.qwm", "");
    // Port 0 lets the system pick a free port, which is why Connect asks the host for it. The 8
    // players come back as PlayerLimit in the master record.
    engine::WriteFileAtomic(dir.path / "settings.json",
                            R"({"port": 0, "hostName": "127.0.0.1", "players": 8})");
    engine::Time::Get().UseClock(clock);
    engine::Scenes::SetActive(&scene);
    loop.Tick();
    ShManager::isServer = true;
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    sm->SetMinInteriors(0);
    sm->BuildPlaces();
    sv = scene.CreateObject("SvManager")
             ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    sv->StartServer(engine::CommandLine(std::vector<std::string>{}));
    Frames(2);
    // A fatal failure here skips the test body, but TearDown still runs; sv is already set by
    // then.
    ASSERT_NE(sv->Host(), nullptr);
  }
  void TearDown() override {
    // The collections are static and would carry this test's entities into the next one.
    EntityCollections::ClearAll();
    // Immediate, so that the manager is gone while the services it was given still exist.
    scene.DestroyImmediate(sv->gameObject());
    ShManager::isServer = false;
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }
  // At the default step 50 frames make one second, so Frames(200) is 4 s. A larger dt covers more
  // time with fewer ticks.
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) {
      // The clock moves before the tick so that the tick sees the new time. Clients are serviced
      // last, to pick up what that tick sent.
      clock->Advance(dt);
      loop.Tick();
      for (auto& c : clients) c.Service();
      // Loopback packets travel in real time, which the simulated clock does not move. The short
      // sleep gives them a chance to arrive; without clients it is left out to keep long waits
      // fast.
      if (!clients.empty()) std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  Client& Connect() {
    // Every client comes from the same address, so what the server noted about earlier connections
    // is dropped first.
    sv->recentConnections.items.clear();
    Client& c = clients.emplace_back();
    std::set<engine::PeerId> before;
    // Remembers the peers known so far. The new client's serverSide is the one that is missing
    // from this set afterwards.
    for (auto& [peer, data] : sv->connections) before.insert(peer);
    // The version hash travels as connect data, the field in which the fake master receives it
    // from the server.
    c.peer = *c.host->Connect("127.0.0.1", sv->Host()->Port(), sv->VersionHash());
    // Waits until both ends know about the link, for at most 300 frames or 6 s of simulated time.
    for (int i = 0; i < 300 && !(c.connected && sv->connections.size() > before.size()); ++i)
      Frames(1);
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(c.connected);
    for (auto& [peer, data] : sv->connections)
      if (!before.contains(peer)) c.serverSide = peer;
    return c;
  }
  template <class Sh = ShEntity>
  Sh* Make(const char* name, engine::Vector3 at, Client* human = nullptr, bool randomSpawn = false,
           const std::string& account = "") {
    engine::GameObject* o = scene.CreateObject(name, sm->root()->GetChild(0));
    o->transform()->SetPosition(at);
    Sh* sh = o->AddComponent<Sh>();
    // Named apart from the member sv, which is still needed below as the manager passed to
    // PreInitialize.
    SvEntity* sv_ = o->AddComponent<Body>();
    sh->index = Util::GetPrefabIndex(name);
    sh->isHuman = human != nullptr;
    // Only a ShPlayer gets the account name; for other types the assignment is dropped at compile
    // time.
    if constexpr (std::is_same_v<Sh, ShPlayer>) sh->username = account;
    sv_->randomSpawn = randomSpawn;
    if (human) {
      sv_->playerService = &links.emplace_back(human->serverSide);
      // Lets messages go out at once. The test of held messages switches this back on for itself.
      sv_->holdPackets = false;
      parts.humans.push_back({human->serverSide, false, nullptr});
    }
    // Everything set above must be in place before this call. IDs come from the fixture's own
    // counter here, so they rise from 1 and are not reused.
    sh->PreInitialize(nextID++, nullptr, sv);
    sh->Initialize();
    // Random spawns are also spawned, as their test expects them to start out active.
    if (randomSpawn) sh->Spawn(at, engine::Quaternion::Identity(), sm->root()->GetChild(0));
    return sh;
  }
  ShPlayer* Human(Client& c, engine::Vector3 at, const std::string& account = "") {
    return Make<ShPlayer>("Human", at, &c, false, account);
  }

  // Declared first and therefore destroyed last, after the scene and everything else that may use
  // the folder.
  test::TempDir dir{"qwroutines"};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  // The manager holds on to services declared here, and they are destroyed before the scene above.
  // TearDown therefore removes the manager's object itself instead of leaving that to the scene.
  MasterWorld world;
  HumanParts parts;
  FakeProcess process;
  SceneManager* sm = nullptr;
  SvManager* sv = nullptr;
  // Deques, because Connect hands out references and Make stores pointers to elements. Growing a
  // vector would move them and leave both dangling.
  std::deque<Client> clients;
  std::deque<HumanLink> links;
  int32_t nextID = 1;
};

TEST_F(Routines, PositionsReachTheHumanInRangeAndNotTheOneFarAway) {
  Client& near = Connect();
  Client& far = Connect();
  ShPlayer* a = Human(near, {1, 0, 1});
  ShPlayer* b = Human(far, {3000, 0, 3000});
  ShEntity* body = Make("Body", {20, 0, 20});
  // Within a pass or two of 0.125 s.
  for (int i = 0; i < 100 && near.UpdatedIDs().size() < 2; ++i) Frames(1);
  EXPECT_EQ(near.UpdatedIDs(), (std::set<std::int32_t>{a->ID, body->ID}));
  // 0.4 s more is about three passes, time enough for a wrong record to reach the far client.
  Frames(20);
  EXPECT_EQ(far.UpdatedIDs(), (std::set<std::int32_t>{b->ID}));
  const auto first = near.Of(ClPacket::UpdateSmooth).front();
  // One ID byte and two records of 32 make 65 bytes: both entities travel in the same message.
  EXPECT_EQ(first.size(), 1u + 2 * 32);
}

TEST_F(Routines, TheClockSyncFollowsEveryFiveSeconds) {
  Client& c = Connect();
  Human(c, {0, 0, 0});
  c.received.clear();
  // The first sync comes 5 s after start-up; the fixture spent a little of that.
  Frames(200);  // 4 s
  EXPECT_TRUE(c.Of(ClPacket::UpdateTime).empty());
  // 2 s more take the total past the 5 s mark but not as far as the second sync at 10 s.
  Frames(100);
  ASSERT_EQ(c.Of(ClPacket::UpdateTime).size(), 1u);
  const auto m = c.Of(ClPacket::UpdateTime)[0];
  // The ID byte and a float of 4 bytes.
  ASSERT_EQ(m.size(), 5u);
  float t;
  std::memcpy(&t, m.data() + 1, 4);
  // The clock of the sync's frame, at most the last 2 s of frames ago.
  EXPECT_LE(t, sm->time);
  EXPECT_GT(t, sm->time - 2.5f);
  Frames(250);
  EXPECT_EQ(c.Of(ClPacket::UpdateTime).size(), 2u);
}

TEST_F(Routines, AnUnwatchedRandomSpawnGoesWithinASecondAndAWatchedOneStays) {
  Client& c = Connect();
  Human(c, {0, 0, 0});
  ShEntity* watched = Make("Body", {30, 0, 30}, nullptr, true);
  ShEntity* alone = Make("Body", {5000, 0, 5000}, nullptr, true);
  ASSERT_TRUE(alone->isActiveAndEnabled());
  // 60 frames are 1.2 s, a little over the second allowed. The manager's upkeepFrames are added so
  // that the wait grows with that constant.
  Frames(60 + static_cast<int>(SvManager::upkeepFrames));
  EXPECT_FALSE(alone->isActiveAndEnabled());
  EXPECT_EQ(EntityCollections::FindByID(alone->ID), alone);  // still registered
  EXPECT_TRUE(watched->isActiveAndEnabled());
}

TEST_F(Routines, TheServerStopsAtTheFirstUpkeepPastEightDaysOfUptime) {
  engine::LogCapture log;
  // Jumps to half a second before the limit. The 20 frames that follow take 0.4 s and stay short
  // of it; the next 60 take 1.2 s and cross it.
  clock->Set(SvManager::uptimeLimit - 0.5);
  Frames(20);
  EXPECT_FALSE(process.exitCode);
  Frames(60);
  EXPECT_EQ(process.exitCode, 1);
  // Eight days are 8 * 86400 = 691200 s. Only the leading digits are compared, so it does not
  // matter which frame notices the limit.
  EXPECT_TRUE(log.Contains("Server self-termination (Uptime: 6912"));
}

TEST_F(Routines, TimeScaleSetsTheStepAndTellsEveryHuman) {
  Client& c = Connect();
  Human(c, {0, 0, 0});
  sv->SvSetTimeScale(0);
  EXPECT_EQ(engine::Time::Get().timeScale(), 0);
  // Scale 0 stops time, yet the physics step must stay above 0 and not follow the scale down.
  EXPECT_GT(engine::Time::Get().fixedDeltaTime(), 0);
  sv->SvSetTimeScale(2);
  EXPECT_FLOAT_EQ(engine::Time::Get().fixedDeltaTime(), 0.08f);
  // Not a number is refused: the scale stays 2 and no message goes out, so three calls give two
  // messages below.
  sv->SvSetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(engine::Time::Get().timeScale(), 2);
  Frames(10);
  const auto info = c.Of(ClPacket::TimeInfo);
  ASSERT_EQ(info.size(), 2u);
  float day, scale;
  // Day length sits at byte 1 and the scale at byte 5, after the ID.
  std::memcpy(&day, info[0].data() + 1, 4);
  std::memcpy(&scale, info[0].data() + 5, 4);
  EXPECT_EQ(day, sm->dayLength);
  EXPECT_EQ(scale, 0);
  std::memcpy(&scale, info[1].data() + 5, 4);
  EXPECT_EQ(scale, 2);
  // TearDown swaps the clock but does not reset scale or step, so the test does it for the ones
  // that follow.
  engine::Time::Get().SetTimeScale(1);
  engine::Time::Get().SetFixedDeltaTime(0.02f);
}

// The values for one player go its own way: held while it joins, and
// sent when what is held is released.
TEST_F(Routines, TheEnvironmentForOnePlayerWaitsWhileItsMessagesAreHeld) {
  Client& c = Connect();
  ShPlayer* p = Human(c, {0, 0, 0});
  p->svEntity->holdPackets = true;
  // The packet call gets only a peer number. This entry links it to the player whose messages are
  // held; it was added by hand and is removed by hand at the end.
  sv->connectedPlayers[c.serverSide] = p;
  Frames(5);
  c.received.clear();
  sv->SvCustomEnvironmentPacket(c.serverSide);
  Frames(20);
  EXPECT_TRUE(c.Of(ClPacket::CustomEnvironment).empty());
  p->svEntity->ReleaseHeldPackets();
  // Stops at the first arrival, so the count checked next is not read before the packet has had
  // time to come in.
  for (int i = 0; i < 100 && c.Of(ClPacket::CustomEnvironment).empty(); ++i) Frames(1);
  EXPECT_EQ(c.Of(ClPacket::CustomEnvironment).size(), 1u);
  sv->connectedPlayers.erase(c.serverSide);
}

TEST_F(Routines, ASetterFreezesTheDayAndSendsAllTwelveValuesUntilTheDefaultReturns) {
  Client& c = Connect();
  Human(c, {0, 0, 0});
  Frames(5);
  const float day = sm->dayFraction;
  // The alpha of 0.5 is kept in the scene but is not among the values sent.
  sv->SvSetSkyColor({1, 0, 0, 0.5f});
  EXPECT_FALSE(sm->defaultEnvironment);
  EXPECT_EQ(sm->skyColor, (engine::Vector4{1, 0, 0, 0.5f}));
  Frames(500);  // 10 s: the day stands still
  EXPECT_EQ(sm->dayFraction, day);
  const auto custom = c.Of(ClPacket::CustomEnvironment);
  // One message in 10 s: the values go out when they are set, not periodically.
  ASSERT_EQ(custom.size(), 1u);
  ASSERT_EQ(custom[0].size(), 1u + 12 * 4);
  float v[12];
  std::memcpy(v, custom[0].data() + 1, sizeof v);
  // The two fractions come first, then the sky's 1, 0, 0. The remaining places show that one
  // setter sends the whole set, including values it did not touch.
  const float expected[12] = {day, sm->weatherFraction, 1, 0, 0, 1, 1, 1, 0, 0, 1, 140};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(v[i], expected[i]) << i;
  sv->SvSetDefaultEnvironment();
  Frames(50);
  EXPECT_TRUE(sm->defaultEnvironment);
  EXPECT_NE(sm->dayFraction, day);
  const auto back = c.Of(ClPacket::DefaultEnvironment);
  ASSERT_EQ(back.size(), 1u);
  // Returning to the default needs no values; the message is the ID byte alone.
  EXPECT_EQ(back[0].size(), 1u);
}

using BuiltInCommands = Routines;

TEST_F(BuiltInCommands, AreRegisteredWithTheirPermissions) {
  const auto& commands = CommandHandler::Commands();
  struct Case {
    const char* name;
    // One more than the words typed after the command: /heal is 1, /heal user is 2 and /skycolor 1
    // 0 0 is 4.
    std::size_t count;
    const char* permission;  // null: open to everyone
  };
  const Case cases[] = {
      {"help", 1, nullptr},
      {"ping", 1, nullptr},
      {"pingall", 1, "qw.PingAll"},
      {"voteStart", 3, "qw.VoteStart"},
      {"kick", 3, "qw.Kick"},
      {"heal", 1, "qw.Heal"},
      {"heal", 2, "qw.Heal"},
      {"godmode", 1, "qw.GodMode"},
      {"skycolor", 4, "qw.environment"},
      {"cloudheight", 2, "qw.environment"},
      {"give", 2, "qw.transfer"},
      {"give", 4, "qw.transfer"},
      {"take", 3, "qw.transfer"},
  };
  for (const Case& c : cases) {
    std::string lower = c.name;
    // tolower is undefined for negative values, which a plain char can hold, hence the cast. The
    // keys are stored in lower case.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto it = commands.find({lower, c.count});
    // Has to be fatal, as the iterator is dereferenced right after.
    ASSERT_NE(it, commands.end()) << c.name << " " << c.count;
    // A command open to everyone carries an empty permission string, not a missing one.
    if (c.permission)
      EXPECT_EQ(it->second.PermissionText(), c.permission);
    else
      EXPECT_EQ(it->second.Permission, std::optional<std::string>(""));
  }
  EXPECT_FALSE(commands.contains({"videostop", 1}));
  // Count 0 is an entry of its own beside the counted forms, and at() throws if it is missing.
  // Since give also works with the item alone, amount and target are marked &7, while both words
  // of kick are &f.
  EXPECT_EQ(commands.at({"give", 0}).GetUsage(), "&7Usage: &c/Give &fitem &7amount &7target");
  EXPECT_EQ(commands.at({"kick", 0}).GetUsage(), "&7Usage: &c/Kick &fplayer &freason");
}

TEST_F(BuiltInCommands, ARefusedPlayerGetsNoPermissionAndAnAdminChangesTheSky) {
  Client& userClient = Connect();
  Client& adminClient = Connect();
  ShPlayer* user = Human(userClient, {0, 0, 0}, "user");
  ShPlayer* admin = Human(adminClient, {0, 0, 0}, "admin");
  Group admins(GroupType::AccountID, "admin");
  admins.Members = {"admin"};
  admins.Permissions = {"qw.environment", "qw.Heal"};
  GroupManager::Set(std::move(admins));
  // Returns a copy of the lines so far, so each check sees the list as it stands at that moment.
  auto said = [](ShPlayer* p) { return static_cast<HumanLink*>(p->svEntity->playerService)->said; };

  CommandHandler::OnEvent(*user, "/skycolor 1 0 0");
  EXPECT_EQ(said(user), std::vector<std::string>{"No Permission"});
  EXPECT_TRUE(sm->defaultEnvironment);
  CommandHandler::OnEvent(*admin, "/SkyColor 1 0 0");
  // Three numbers were typed, so alpha is filled in as 1.
  EXPECT_EQ(sm->skyColor, (engine::Vector4{1, 0, 0, 1}));
  EXPECT_FALSE(sm->defaultEnvironment);
  // The environment does not hold the time scale.
  CommandHandler::OnEvent(*admin, "/TimeScale 0");
  // The whole list is compared, so this also shows that the successful sky change told the admin
  // nothing.
  EXPECT_EQ(said(admin), std::vector<std::string>{"No Permission"});
  EXPECT_EQ(engine::Time::Get().timeScale(), 1);
  CommandHandler::OnEvent(*admin, "/skycolor 1 zero 0");
  // A word that is not a number brings the usage line and leaves the sky alone.
  EXPECT_EQ(said(admin).back(), "&7Usage: &c/SkyColor &fr &fg &fb");
  for (int i = 0; i < 50 && (userClient.Of(ClPacket::CustomEnvironment).empty() ||
                             adminClient.Of(ClPacket::CustomEnvironment).empty());
       ++i)
    Frames(1);
  // Exactly one each: of the three sky commands only the valid one sent anything, and it reached
  // the refused player too.
  EXPECT_EQ(userClient.Of(ClPacket::CustomEnvironment).size(), 1u);
  EXPECT_EQ(adminClient.Of(ClPacket::CustomEnvironment).size(), 1u);

  // A target left out, or gone, is the caller.
  CommandHandler::OnEvent(*admin, "/heal");
  CommandHandler::OnEvent(*admin, "/heal user");
  ASSERT_EQ(parts.playerCommands.size(), 2u);
  // The recorded name is Heal although heal was typed.
  EXPECT_EQ(parts.playerCommands[0].first, "Heal");
  EXPECT_EQ(std::get<ShPlayer*>(parts.playerCommands[0].second.at(0)), admin);
  EXPECT_EQ(std::get<ShPlayer*>(parts.playerCommands[1].second.at(0)), user);
}

using MasterLink = Routines;

// What the fake master received: Info texts and player counts, in order.
struct FakeMaster {
  std::unique_ptr<engine::NetHost> host = test::LoopbackServer(2);
  std::vector<std::string> infos;
  std::vector<std::int32_t> counts;
  std::vector<engine::PeerId> peers;
  std::vector<std::uint32_t> connectData;
  void Service() {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) {
        peers.push_back(e.peer);
        connectData.push_back(e.data);
      }
      // Connects were handled above, and disconnects carry nothing to read.
      if (e.type != engine::NetEventType::Receive) continue;
      MyReader r{std::span<const std::uint8_t>(e.packet.begin(), e.packet.end())};
      const std::uint8_t id = r.ReadByte();
      // Byte 0 announces the record as a string, byte 1 a player count as a 32-bit integer.
      if (id == 0) infos.push_back(r.ReadString());
      if (id == 1) counts.push_back(r.ReadInt32());
    }
  }
};

TEST_F(MasterLink, SendsTheRecordThenThePlayerCountAfterAJoinAndALeave) {
  FakeMaster master;
  world.masterPort = master.host->Port();
  // The first fetch was already made during start-up in SetUp, so the test only has to answer it.
  ASSERT_EQ(world.fetches, 1);
  engine::LogCapture log;
  // Blanks and the line break around the address must be trimmed, as a web reply may carry them.
  world.Answer("  127.0.0.1\n");
  auto pump = [&](const std::function<bool()>& done) {
    // Server and master take turns, one frame each, for at most 400 frames or 8 s of simulated
    // time.
    for (int i = 0; i < 400 && !done(); ++i) {
      Frames(1);
      master.Service();
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return !master.infos.empty(); }));
  EXPECT_TRUE(log.Contains("[SVR] Successful master connection"));
  EXPECT_EQ(master.connectData.at(0), sv->VersionHash());
  // Compared as one exact string, so the order of the fields and the null values are part of the
  // check.
  EXPECT_EQ(master.infos[0],
            R"({"Name":"Unconfigured Server","Version":")" + world.Version() +
                R"(","IP":null,"Port":0,"Whitelist":false,"Location":null,"Validation":null,)"
                R"("URL":"","PlayerCount":0,"PlayerLimit":8,"Difficulty":0.5,)"
                R"("Map":{"Name":"Default","Hash":")" +
                world.MapHash() + R"(","Filesize":0},"AssetBundles":[],"Plugins":[]})");
  EXPECT_TRUE(master.counts.empty());  // nobody yet

  Client& c = Connect();
  ShPlayer* human = Human(c, {0, 0, 0}, "ada");
  ASSERT_TRUE(pump([&] { return master.counts.size() == 1; }));
  EXPECT_EQ(master.counts[0], 1);
  // Only the entity goes while the client stays connected: the count follows the humans, not the
  // connections.
  human->Destroy();
  ASSERT_TRUE(pump([&] { return master.counts.size() == 2; }));
  EXPECT_EQ(master.counts[1], 0);
}

TEST_F(MasterLink, AMasterThatDropsTheLinkSeesTheServerComeBackAfterTheWait) {
  FakeMaster master;
  world.masterPort = master.host->Port();
  // Shortens the wait so that it fits into a few frames, and must be set before the link drops.
  sv->masterRetryWait = 2;
  Client& c = Connect();
  Human(c, {0, 0, 0}, "ada");
  world.Answer("127.0.0.1");
  auto pump = [&](const std::function<bool()>& done, int frames = 400) {
    for (int i = 0; i < frames && !done(); ++i) {
      Frames(1);
      master.Service();
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return master.infos.size() == 1 && master.counts.size() == 1; }));
  EXPECT_EQ(master.counts[0], 1);  // a link made with players sends the count at once
  engine::LogCapture log;
  master.host->DisconnectNow(master.peers.at(0), 0);
  ASSERT_TRUE(
      pump([&] { return log.Contains("[SVR] Disconnected from master. Trying to reconnect.."); }));
  EXPECT_EQ(sv->masterHost, nullptr);
  // 2 s of waiting, then a new fetch.
  Frames(80);
  // 80 frames are 1.6 s, still inside the wait of 2 s. The next 40 bring it to 2.4 s and the fetch
  // is made.
  EXPECT_EQ(world.fetches, 1);
  Frames(40);
  ASSERT_EQ(world.fetches, 2);
  world.Answer("127.0.0.1");
  ASSERT_TRUE(pump([&] { return master.infos.size() == 2; }));
  // The new link gets the full record again, unchanged.
  EXPECT_EQ(master.infos[1], master.infos[0]);
}

TEST_F(MasterLink, ABlankAddressWaitsAndFetchesAgain) {
  sv->masterRetryWait = 1;
  engine::LogCapture log;
  // Nothing is left after trimming, and that counts as no address rather than as a host to try.
  world.Answer(" \n ");
  EXPECT_TRUE(log.Contains("[SVR] Could not get master address. Retrying in 30 seconds."));
  // 60 frames are 1.2 s, just over the wait of 1 s.
  Frames(60);
  ASSERT_EQ(world.fetches, 2);
  // The server went on serving meanwhile.
  Client& c = Connect();
  EXPECT_TRUE(c.connected);
}

}  // namespace
}  // namespace qw
