// A player stands in the world: the real program as a dedicated server in
// a temporary folder with the default map and a fixture plugin that admits
// registration and login, driven by real ENet clients on loopback. They
// register, are spawned and streamed the world, see their held messages
// released in order, answer a menu, chat, see another player arrive, leave
// and log in again to find the state that was saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/net/NetHost.h"
#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/ConstantSets.h"
#include "foundation/Enums.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::FreePort;
using test::ServerProgram;

using test::Login;
using test::Message;
using test::Out;
using test::Player;
using test::PlayerRecord;
using test::Register;

class PlayerJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  std::unique_ptr<Player> Join() {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    return p;
  }
  // A registered player whose client is ready.
  std::unique_ptr<Player> Spawned(const std::string& name) {
    auto p = Join();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    const std::size_t before = p->received.size();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::OptionMenu, before); }));
    return p;
  }

  std::uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram server{R"({"port": )" + std::to_string(port) +
                       R"(, "hostName": "127.0.0.1", "players": 8})"};
};

TEST_F(PlayerJoin, RegisterSpawnPlayLeaveAndComeBackAsSaved) {
  EXPECT_EQ(server.Output().find("[SVR] No spawn locations found"), std::string::npos);
  EXPECT_EQ(server.Output().find("[SVR] No jails found"), std::string::npos);

  auto ada = Join();
  ada->Send(Register("ada"));
  ASSERT_TRUE(ada->Until([&] { return ada->Self().has_value(); })) << server.Output();
  // The world came first, in batches no longer than 1362 bytes.
  const std::size_t self = *ada->Find(ClPacket::AddEntity);
  ASSERT_TRUE(ada->Find(ClPacket::AddEntityArray).has_value());
  for (std::size_t i = 0; i < self; ++i) {
    if (ada->received[i].id() == ClPacket::AddEntityArray) {
      EXPECT_LE(ada->received[i].bytes.size(), 1362u);
    }
  }
  const PlayerRecord record = *ada->Self();
  EXPECT_EQ(record.index, Util::GetPrefabIndex("Citizen"));
  EXPECT_TRUE(record.isHuman);
  EXPECT_EQ(record.username, "ada");
  EXPECT_EQ(record.displayName, "~ada");  // the plugin's answer to PlayerDisplayName
  EXPECT_EQ(record.job, 0);
  EXPECT_EQ(record.profile, "https://profile.test/ada");

  // Held until the client is ready: nothing queued has arrived yet.
  std::this_thread::sleep_for(100ms);
  ada->Pump();
  EXPECT_FALSE(ada->Has(ClPacket::Permissions));
  EXPECT_FALSE(ada->Has(ClPacket::TimeInfo));
  const std::size_t before = ada->received.size();
  ada->Send(Out(SvPacket::Initialized).Bytes());
  ASSERT_TRUE(ada->Until([&] { return ada->Has(ClPacket::OptionMenu, before); }));
  // Released in the order they were queued: the clock (queued by the
  // stream), then the permissions; the menu of PlayerReady after them.
  const auto time = ada->Find(ClPacket::TimeInfo, before);
  const auto permissions = ada->Find(ClPacket::Permissions, before);
  const auto menu = ada->Find(ClPacket::OptionMenu, before);
  ASSERT_TRUE(time && permissions);
  EXPECT_LT(*time, *permissions);
  EXPECT_LT(*permissions, *menu);
  MyReader granted = ada->received[*permissions].Fields();
  EXPECT_EQ(granted.ReadInt32(), kPermEnumCount);

  // The menu's bytes, and the answers: one it was shown, one it was not.
  MyReader m = ada->received[*menu].Fields();
  EXPECT_EQ(m.ReadSingle(), 0.25f);
  EXPECT_EQ(m.ReadSingle(), 0.1f);
  EXPECT_EQ(m.ReadSingle(), 0.75f);
  EXPECT_EQ(m.ReadSingle(), 0.9f);
  EXPECT_EQ(m.ReadString(), "pick");
  EXPECT_EQ(m.ReadString(), "Pick");
  EXPECT_EQ(m.ReadInt32(), 7);
  EXPECT_EQ(m.ReadString(), R"([{"label":"A","ID":"a"},{"label":"B","ID":"b"}])");
  EXPECT_EQ(m.ReadString(), R"([{"label":"Take","ID":"take"}])");
  ada->Send(Out(SvPacket::OptionAction).Int(7).Text("pick").Text("nope").Text("take").Bytes());
  ada->Send(Out(SvPacket::OptionAction).Int(7).Text("pick").Text("b").Text("take").Bytes());
  ada->Send(Out(SvPacket::GlobalMessage).Text("hello &cthere").Bytes());
  ASSERT_TRUE(ada->Until([&] { return ada->Said("said hello &cthere"); }));
  EXPECT_EQ(ada->GameMessages(),
            (std::vector<std::string>{"chose pick b take 7", "said hello &cthere"}));
  EXPECT_TRUE(server.WaitForOutput("[SVR] ada answered an option menu it was not shown (pick)"));

  // Another player arrives near ada: ada learns of it and sees it come into view.
  auto bob = Join();
  bob->Send(Register("bob"));
  ASSERT_TRUE(bob->Until([&] { return bob->Self().has_value(); }));
  const std::int32_t bobID = bob->Self()->id;
  EXPECT_NE(bobID, record.id);
  ASSERT_TRUE(ada->Until([&] {
    for (const auto& msg : ada->received) {
      if (msg.id() != ClPacket::ActivateEntity) continue;
      MyReader r = msg.Fields();
      r.ReadInt32();  // place
      if (r.ReadInt32() == bobID) return true;
    }
    return false;
  })) << server.Output();
  bool added = false;
  for (const auto& msg : ada->received) {
    if (msg.id() != ClPacket::AddEntity) continue;
    MyReader r = msg.Fields();
    const PlayerRecord p = PlayerRecord::Read(r);
    if (p.id == bobID) added = !p.isPlayer && p.username == "bob";
  }
  EXPECT_TRUE(added);
  // bob's stream held ada's record.
  bool adaStreamed = false;
  for (const auto& msg : bob->received) {
    if (msg.id() != ClPacket::AddEntityArray) continue;
    const auto& b = msg.bytes;
    const std::string name = "ada";
    adaStreamed |= std::search(b.begin(), b.end(), name.begin(), name.end()) != b.end();
  }
  EXPECT_TRUE(adaStreamed);

  // ada leaves and is saved; a wrong password is refused, the right one
  // brings the saved character back.
  ada->Leave();
  ASSERT_TRUE(server.WaitForOutput("[SVR] ada disconnected"));
  auto wrong = Join();
  wrong->Send(Login("ada", 999));
  ASSERT_TRUE(wrong->Until([&] { return wrong->Has(ClPacket::RegisterFail); }));
  auto again = Join();
  again->Send(Login("ada", 1234));
  ASSERT_TRUE(again->Until([&] { return again->Self().has_value(); })) << server.Output();
  EXPECT_EQ(again->Self()->username, "ada");
  again->Send(Out(SvPacket::Initialized).Bytes());
  ASSERT_TRUE(again->Until([&] { return again->Has(ClPacket::SerializedAttachments); }));
  // The start items it was given (1000 money and a phone), read back from
  // the account: item index and count, big-endian, per entry.
  const Message& itemsMessage = again->received[*again->Find(ClPacket::SerializedItems)];
  MyReader items = itemsMessage.Fields();
  ASSERT_EQ(items.ReadInt32(), 16);
  const std::vector<std::uint8_t> blob(itemsMessage.bytes.begin() + 5, itemsMessage.bytes.end());
  auto be = [&](std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{blob[at]} << 24 |
                                     std::uint32_t{blob[at + 1]} << 16 |
                                     std::uint32_t{blob[at + 2]} << 8 | blob[at + 3]);
  };
  ASSERT_EQ(blob.size(), 16u);
  // In the inventory's own order.
  const std::map<std::int32_t, std::int32_t> held{{be(0), be(4)}, {be(8), be(12)}};
  const std::map<std::int32_t, std::int32_t> given{{Util::GetPrefabIndex("Money"), 1000},
                                                   {Util::GetPrefabIndex("SmartPhone1"), 1}};
  EXPECT_EQ(held, given);
  MyReader fitted = again->received[*again->Find(ClPacket::SerializedAttachments)].Fields();
  EXPECT_EQ(fitted.ReadInt32(), 12);
  again->Send(Out(SvPacket::GlobalMessage).Text("status").Bytes());
  ASSERT_TRUE(again->Until([&] { return again->Said("balance 250 note kept"); }))
      << server.Output();
  EXPECT_NE(server.Output().find("[SVR] ada connected"),
            server.Output().rfind("[SVR] ada connected"));

  // A handshake request out of its place is logged, not failed.
  again->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(server.WaitForOutput("[SVR] Error handling packet Ready"));
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

// Where the server has the player now (the fixture plugin answers "where").
engine::Vector3 Where(Player& p) {
  const std::size_t before = p.GameMessages().size();
  p.Send(Out(SvPacket::GlobalMessage).Text("where").Bytes());
  engine::Vector3 at;
  // Without an answer there is no last message to read.
  if (!p.Until([&] { return p.GameMessages().size() > before; })) {
    ADD_FAILURE() << "no answer to \"where\"";
    return at;
  }
  const std::string said = p.GameMessages().back();
  EXPECT_EQ(std::sscanf(said.c_str(), "at %f %f %f", &at.x, &at.y, &at.z), 3) << said;
  return at;
}

// The server's game clock (the fixture plugin answers "clock"), s; the
// gates, delays and the rewind history all run on it, and a busy server's
// clock runs behind the wall clock.
double ServerTime(Player& p) {
  const std::size_t before = p.received.size();
  p.Send(Out(SvPacket::GlobalMessage).Text("clock").Bytes());
  double t = -1;
  const auto answered = p.Until([&] {
    for (std::size_t i = before; i < p.received.size(); ++i) {
      if (p.received[i].id() != ClPacket::GameMessage) continue;
      const std::string s = p.received[i].Fields().ReadString();
      if (std::sscanf(s.c_str(), "clock %lf", &t) == 1) return true;
    }
    return false;
  });
  EXPECT_TRUE(answered) << "no answer to \"clock\"";
  return t;
}

// Until the server's clock is the seconds past since (a time ServerTime
// read).
void PassServerTime(Player& p, double since, double seconds) {
  ASSERT_TRUE(
      test::WaitUntil([&] { return ServerTime(p) >= since + seconds; }, test::kWait, {}, 20ms))
      << "the server's clock did not pass " << since + seconds;
}

std::vector<std::uint8_t> Pose(engine::Vector3 at) {
  return Out(SvPacket::UpdatePlayer).Vector(at).Rotation(engine::Quaternion::Identity()).Bytes();
}

TEST_F(PlayerJoin, AReportedPoseNearTheBodyIsTakenAndOneFarFromItSentBack) {
  auto ada = Spawned("ada");
  const engine::Vector3 start = Where(*ada);
  const engine::Vector3 near = start + engine::Vector3{1, 0, 0};
  ada->Send(Pose(near));
  PassServerTime(*ada, ServerTime(*ada), 0.2);  // past the report gate
  ada->Send(Pose(start + engine::Vector3{30, 0, 0}));
  ASSERT_TRUE(ada->Until([&] { return ada->Has(ClPacket::RepositionSelf); })) << server.Output();
  const engine::Vector3 now = Where(*ada);
  EXPECT_LT(std::abs(now.x - near.x), 0.3f);
  EXPECT_LT(std::abs(now.z - near.z), 0.3f);
  std::size_t sentBack = 0;
  for (const auto& m : ada->received) sentBack += m.id() == ClPacket::RepositionSelf;
  EXPECT_EQ(sentBack, 1u);
  // A pose that is no number is sent back as well.
  PassServerTime(*ada, ServerTime(*ada), 0.2);
  ada->Send(Pose({std::nanf(""), 0, 0}));
  ASSERT_TRUE(ada->Until([&] {
    std::size_t n = 0;
    for (const auto& m : ada->received) n += m.id() == ClPacket::RepositionSelf;
    return n == 2;
  }));
}

TEST_F(PlayerJoin, AStoppedServerSavesThePlayersAndTheyComeBackWhereTheyStood) {
  auto ada = Spawned("ada");
  // Moved after the join's save: only the save at the stop keeps this.
  const engine::Vector3 start = Where(*ada);
  const float x = start.x + 6, z = start.z + 4;
  ada->Send(Out(SvPacket::GlobalMessage)
                .Text("place " + std::to_string(x) + " " + std::to_string(z))
                .Bytes());
  ASSERT_TRUE(test::WaitUntil([&] {
    const engine::Vector3 at = Where(*ada);
    return std::abs(at.x - x) < 0.1f && std::abs(at.z - z) < 0.1f;
  }));
  server.Stop();
  ASSERT_EQ(server.WaitForExit(test::kLongWait), 0);

  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  auto again = Join();
  again->Send(Login("ada", 1234));
  ASSERT_TRUE(again->Until([&] { return again->Self().has_value(); })) << server.Output();
  again->Send(Out(SvPacket::Initialized).Bytes());
  ASSERT_TRUE(again->Until([&] { return again->Has(ClPacket::OptionMenu); }));
  const engine::Vector3 back = Where(*again);
  EXPECT_NEAR(back.x, x, 0.1f);
  EXPECT_NEAR(back.z, z, 0.1f);
}

TEST_F(PlayerJoin, AClaimedHitThatTheRewoundTraceFindsIsTakenAndAMissIsNot) {
  auto ada = Spawned("ada");
  auto bob = Spawned("bob");
  const std::int32_t bobID = bob->Self()->id;
  // bob walks off four metres from ada, a step per report, and stands.
  const engine::Vector3 from = Where(*ada);
  const engine::Vector3 bobStart = Where(*bob);
  engine::Vector3 bobAt = bobStart;
  const engine::Vector3 goal = from + engine::Vector3{0, bobStart.y - from.y, 4};
  for (int i = 0; i < 40 && (goal - bobAt).Magnitude() > 0.01f; ++i) {
    const engine::Vector3 step = goal - bobAt;
    bobAt = bobAt + step * std::min(1.0f, 0.9f / step.Magnitude());
    bob->Send(Pose(bobAt));
    PassServerTime(*bob, ServerTime(*bob), 0.12);  // past the report gate
  }
  // His whole history holds him standing there.
  PassServerTime(*bob, ServerTime(*bob), 1.5);
  bobAt = Where(*bob);
  const engine::Vector3 adaAt = Where(*ada);
  const engine::Vector3 toBob{bobAt.x - adaAt.x, 0, bobAt.z - adaAt.z};
  const engine::Quaternion aim = engine::Quaternion::LookRotation(toBob.Normalized());
  const engine::Quaternion away = engine::Quaternion::LookRotation(toBob.Normalized() * -1.0f);
  const std::int32_t pistol = Util::GetPrefabIndex("Pistol");
  ada->Send(Out(SvPacket::GlobalMessage).Text("arm").Bytes());
  ASSERT_TRUE(ada->Until([&] { return ada->Said("armed"); }));
  PassServerTime(*ada, ServerTime(*ada), 1.1);  // past the equip delay
  ada->Send(Out(SvPacket::UpdateInput).Float(0).Float(0).Float(0).Byte(MoveMode::Zoom).Bytes());
  auto hits = [&] {
    std::size_t n = 0;
    for (const auto& s : ada->GameMessages()) n += s.rfind("hit bob", 0) == 0;
    return n;
  };
  // Aimed away, claimed anyway: nothing.
  ada->Send(Out(SvPacket::Fire).Rotation(away).Int(pistol).Bytes());
  ada->Send(Out(SvPacket::CheckHitscan).Int(bobID).Byte(0).Bytes());
  PassServerTime(*ada, ServerTime(*ada), 0.5);  // the pistol is ready again
  // Aimed at him: the trace after the rewind finds him.
  ada->Send(Out(SvPacket::Fire).Rotation(aim).Int(pistol).Bytes());
  ada->Send(Out(SvPacket::CheckHitscan).Int(bobID).Byte(0).Bytes());
  ASSERT_TRUE(ada->Until([&] { return hits() == 1; })) << server.Output();
  // The server answers in order: whatever the claims brought came before
  // the clock's answer, and a while of the server's time after.
  PassServerTime(*ada, ServerTime(*ada), 0.3);
  EXPECT_EQ(hits(), 1u);
}

}  // namespace
}  // namespace qw
