// Chat commands and admin requests of real players: the program as a
// dedicated server with the default map and a fixture plugin whose group
// "admin" holds account "root", driven by real ENet clients on loopback.
// A player without permission is refused a command and an admin request;
// the admin runs them, bans a player, who is then refused at its next
// connection with the ban's code, and a job change reaches every player.
// Position updates reach the players in range of a body and no other.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/io/Files.h"
#include "foundation/DisconnectTypes.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::Out;
using test::Player;
using test::Register;

class AdminCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "adminrules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    engine::WriteFileAtomic(server.dir.path / "groups.json", "[]");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  // A registered player whose client is ready.
  std::unique_ptr<Player> Join(const std::string& name) {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::Permissions); }));
    return p;
  }
  static void Say(Player& p, const std::string& line) {
    p.Send(Out(SvPacket::GlobalMessage).Text(line).Bytes());
  }

  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
};

TEST_F(AdminCommands, OnlyTheAdminGroupRunsCommandsAndItsBanHolds) {
  auto root = Join("root");
  auto eve = Join("eve");
  const std::int32_t eveID = eve->Self()->id;

  // eve has no permission: the command is refused, the request is silent.
  Say(*eve, "/godmode");
  ASSERT_TRUE(eve->Until([&] { return eve->Said("No Permission"); })) << server.Output();
  const std::size_t seen = eve->received.size();
  eve->Send(Out(SvPacket::GodMode).Bytes());
  eve->Send(Out(SvPacket::Ping).Bytes());
  ASSERT_TRUE(eve->Until([&] {
    for (const auto& s : eve->GameMessages())
      if (s.rfind("Ping: ", 0) == 0) return true;
    return false;
  }));
  for (std::size_t i = seen; i < eve->received.size(); ++i) {
    if (eve->received[i].id() != ClPacket::GameMessage) continue;
    EXPECT_EQ(eve->received[i].Fields().ReadString().rfind("God Mode", 0), std::string::npos);
  }

  // root may: the command and the request both toggle god mode.
  Say(*root, "/GodMode");
  ASSERT_TRUE(root->Until([&] { return root->Said("God Mode = True"); })) << server.Output();
  root->Send(Out(SvPacket::GodMode).Bytes());
  ASSERT_TRUE(root->Until([&] { return root->Said("God Mode = False"); }));

  // A job change reaches everyone.
  Say(*eve, "/takejob");
  ASSERT_TRUE(root->Until([&] {
    for (const auto& m : root->received) {
      if (m.id() != ClPacket::SetJob) continue;
      MyReader r = m.Fields();
      if (r.ReadInt32() == eveID && r.ReadByte() == 1) return true;
    }
    return false;
  })) << server.Output();

  // eve asks to ban root: nothing. root bans eve, who is then refused.
  eve->Send(Out(SvPacket::Ban).Int(root->Self()->id).Text("no").Bytes());
  root->Send(Out(SvPacket::Ban).Int(eveID).Text("spam").Bytes());
  ASSERT_TRUE(eve->Until([&] { return eve->disconnected; })) << server.Output();
  EXPECT_FALSE(root->disconnected);
  ASSERT_TRUE(root->Until([&] { return root->Has(ClPacket::BanState); }));
  MyReader state = root->received[*root->Find(ClPacket::BanState)].Fields();
  EXPECT_EQ(state.ReadString(), "127.0.0.1");
  EXPECT_TRUE(state.ReadBoolean());

  Player again(port, server.VersionHash());
  ASSERT_TRUE(again.Until([&] { return again.disconnected; }));
  EXPECT_EQ(again.disconnectData, static_cast<std::uint32_t>(DisconnectTypes::Banned));
}

// How many position messages after from list the entity.
std::size_t TimesMoving(const Player& p, std::int32_t id, std::size_t from = 0) {
  std::size_t n = 0;
  for (std::size_t i = from; i < p.received.size(); ++i) {
    const auto& m = p.received[i];
    if (m.id() != ClPacket::UpdateSmooth) continue;
    for (std::size_t at = 1; at + 32 <= m.bytes.size(); at += 32) {
      std::int32_t record = 0;
      std::memcpy(&record, m.bytes.data() + at, 4);
      if (record == id) {
        ++n;
        break;
      }
    }
  }
  return n;
}
bool SeesMoving(const Player& p, std::int32_t id, std::size_t from = 0) {
  return TimesMoving(p, id, from) > 0;
}

TEST_F(AdminCommands, PositionUpdatesReachOnlyPlayersInRange) {
  auto ada = Join("ada");
  auto carl = Join("carl");
  auto root = Join("root");
  const std::int32_t adaID = ada->Self()->id, carlID = carl->Self()->id, rootID = root->Self()->id;
  ASSERT_TRUE(ada->Until([&] { return SeesMoving(*ada, carlID); })) << server.Output();

  // carl goes far away; root follows it with the admin's teleport.
  Say(*carl, "/far");
  ASSERT_TRUE(carl->Until([&] { return carl->Has(ClPacket::DeactivateEntity); }));
  const std::size_t rootTeleport = root->received.size(), carlTeleport = carl->received.size();
  Say(*root, "/teleport carl");
  // Bodies change sectors at the next upkeep pass: once root and carl see
  // each other it has run for both.
  ASSERT_TRUE(root->Until([&] { return SeesMoving(*root, carlID, rootTeleport); }))
      << server.Output();
  ASSERT_TRUE(carl->Until([&] { return SeesMoving(*carl, rootID, carlTeleport); }));
  ada->Pump();
  carl->Pump();
  root->Pump();
  const std::size_t adaFrom = ada->received.size(), carlFrom = carl->received.size(),
                    rootFrom = root->received.size();
  ASSERT_TRUE(root->Until([&] { return SeesMoving(*root, carlID, rootFrom); })) << server.Output();
  ASSERT_TRUE(carl->Until([&] { return SeesMoving(*carl, rootID, carlFrom); }));
  // Positions keep reaching ada: a few of her own, and none of the others.
  ASSERT_TRUE(ada->Until([&] { return TimesMoving(*ada, adaID, adaFrom) >= 3; }));
  carl->Pump();
  EXPECT_TRUE(SeesMoving(*ada, adaID, adaFrom));
  EXPECT_FALSE(SeesMoving(*ada, carlID, adaFrom));
  EXPECT_FALSE(SeesMoving(*ada, rootID, adaFrom));
  EXPECT_FALSE(SeesMoving(*carl, adaID, carlFrom));
}

}  // namespace
}  // namespace qw
