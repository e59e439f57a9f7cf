// Players who try to break the server or cheat each other: the real program
// as a dedicated server with the default map and the trade fixture plugin,
// driven by real ENet clients on loopback. A briefcase destroyed under a
// player's feet leaves the server up; a trade carries out only the offers
// both sides confirmed; counts that would pass the 32-bit range are refused;
// a pose that rises with nothing to rise from is put back.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "engine/io/Files.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::Out;
using test::Player;
using test::Register;

const std::int32_t kSoup = Util::GetPrefabIndex("Soup");
const std::int32_t kMoney = Util::GetPrefabIndex("Money");

class HostilePlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "traderules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  void TearDown() override {
    server.Stop();
    EXPECT_EQ(server.WaitForExit(), 0) << server.Output();
    EXPECT_EQ(server.Output().find("Sanitizer"), std::string::npos) << server.Output();
  }
  std::unique_ptr<Player> Ready(const std::string& name) {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::AddSelfAction); })) << server.Output();
    return p;
  }
  // Runs a fixture self action; the text of its answer that starts with
  // prefix, empty when none came.
  static std::string Ask(Player& p, const std::string& action, const std::string& prefix) {
    const std::size_t from = p.received.size();
    p.Send(Out(SvPacket::SelfAction).Text(action).Bytes());
    std::string text;
    p.Until([&] {
      for (std::size_t i = from; i < p.received.size(); ++i)
        if (p.received[i].id() == ClPacket::GameMessage) {
          const std::string s = p.received[i].Fields().ReadString();
          if (s.starts_with(prefix)) text = s;
        }
      return !text.empty();
    });
    return text;
  }
  static std::string Counted(Player& p) { return Ask(p, "Count", "Money="); }
  // Asks what the player stands on until the answer holds, at most 10 s.
  static bool Standing(Player& p, const std::function<bool(const std::string&)>& test) {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;)
      if (test(Ask(p, "Ground", "Ground="))) return true;
    return false;
  }
  static bool OnBriefcase(const std::string& s) { return s.find("Briefcase") != std::string::npos; }
  static std::optional<std::size_t> Next(Player& p, ClPacket id, std::size_t from) {
    p.Until([&] { return p.Has(id, from); });
    return p.Find(id, from);
  }
  static std::vector<std::uint8_t> Move(SvPacket id, std::uint8_t code, std::int32_t item,
                                        std::int32_t n) {
    return Out(id).Byte(code).Int(item).Int(n).Bytes();
  }

  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
};

TEST_F(HostilePlayers, ABriefcaseDestroyedUnderAPlayersFeetLeavesTheServerUp) {
  auto ada = Ready("ada");
  auto bob = Ready("bob");

  // Ada drops a briefcase, stands on it and closes it empty: it goes.
  std::size_t from = ada->received.size();
  ada->Send(Out(SvPacket::Drop).Bytes());
  ASSERT_TRUE(Next(*ada, ClPacket::View, from)) << server.Output();
  ASSERT_TRUE(Standing(*ada, OnBriefcase)) << server.Output();
  ada->Send(Out(SvPacket::StopInventory).Bytes());
  ASSERT_TRUE(Standing(*ada, [](const std::string& s) { return !OnBriefcase(s); }))
      << server.Output();
  EXPECT_EQ(Counted(*ada), "Money=1000 Soup=3 Pistol=0");

  // Again with a soup in it, so it stays; bob takes the soup and closes it
  // while ada stands on it.
  from = ada->received.size();
  ada->Send(Out(SvPacket::Drop).Bytes());
  const auto view = Next(*ada, ClPacket::View, from);
  ASSERT_TRUE(view) << server.Output();
  const std::int32_t briefcase = ada->received[*view].Fields().ReadInt32();
  ada->Send(Move(SvPacket::TransferView, DeltaInv::MeToOther, kSoup, 1));
  ada->Send(Out(SvPacket::StopInventory).Bytes());
  ASSERT_TRUE(Standing(*ada, OnBriefcase)) << server.Output();
  from = bob->received.size();
  bob->Send(Out(SvPacket::View).Int(briefcase).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::View, from)) << server.Output();
  bob->Send(Move(SvPacket::TransferView, DeltaInv::OtherToMe, kSoup, 1));
  bob->Send(Out(SvPacket::StopInventory).Bytes());
  ASSERT_TRUE(Standing(*ada, [](const std::string& s) { return !OnBriefcase(s); }))
      << server.Output();
  EXPECT_EQ(Counted(*ada), "Money=1000 Soup=2 Pistol=0");
  EXPECT_EQ(Counted(*bob), "Money=1000 Soup=4 Pistol=0");
}

TEST_F(HostilePlayers, AConfirmationHoldsOnlyForTheOffersItSaw) {
  auto ada = Ready("ada");
  auto bob = Ready("bob");
  const std::int32_t adaID = ada->Self()->id, bobID = bob->Self()->id;
  ada->Send(Out(SvPacket::TradeRequest).Int(bobID).Bytes());
  ASSERT_TRUE(bob->Until([&] { return bob->Said("ada wants to trade"); })) << server.Output();
  bob->Send(Out(SvPacket::TradeRequest).Int(adaID).Bytes());
  ASSERT_TRUE(Next(*ada, ClPacket::ShowTradeInventory, 0)) << server.Output();
  ASSERT_TRUE(Next(*bob, ClPacket::ShowTradeInventory, 0));

  // Two soups for 300; bob confirms, then ada takes her soups back and
  // confirms: bob's confirmation was for the soups, so nothing changes hands.
  ada->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kSoup, 2));
  bob->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kMoney, 300));
  ASSERT_TRUE(Next(*ada, ClPacket::TransferItem, 0));
  bob->Send(Out(SvPacket::ConfirmTrade).Bytes());
  ASSERT_TRUE(Next(*ada, ClPacket::OtherConfirmed, 0)) << server.Output();
  std::size_t bobFrom = bob->received.size();
  ada->Send(Move(SvPacket::TransferTrade, DeltaInv::TradeToMe, kSoup, 2));
  ada->Send(Out(SvPacket::ConfirmTrade).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::OtherConfirmed, bobFrom)) << server.Output();
  for (Player* p : {ada.get(), bob.get()}) {
    EXPECT_TRUE(p->Until([&] { return p->Said("Trade changed - confirm again"); }));
    EXPECT_FALSE(p->Has(ClPacket::FinishTrade));
  }
  EXPECT_EQ(Counted(*ada), "Money=1000 Soup=3 Pistol=0");
  EXPECT_EQ(Counted(*bob), "Money=700 Soup=3 Pistol=0");

  // Bob confirms what he now sees: 300 for nothing.
  bob->Send(Out(SvPacket::ConfirmTrade).Bytes());
  for (Player* p : {ada.get(), bob.get()}) {
    const auto done = Next(*p, ClPacket::FinishTrade, 0);
    ASSERT_TRUE(done) << server.Output();
    EXPECT_TRUE(p->received[*done].Fields().ReadBoolean());
  }
  EXPECT_EQ(Counted(*ada), "Money=1300 Soup=3 Pistol=0");
  EXPECT_EQ(Counted(*bob), "Money=700 Soup=3 Pistol=0");
}

TEST_F(HostilePlayers, ACountThatWouldPassThe32BitRangeIsRefused) {
  auto ada = Ready("ada");
  auto bob = Ready("bob");
  const std::int32_t adaID = ada->Self()->id, bobID = bob->Self()->id;
  const std::string rich = "Money=2147483547 Soup=3 Pistol=0";
  ASSERT_EQ(Ask(*bob, "Rich", "Money="), rich) << server.Output();

  // A trade bob cannot receive whole is called off: both get their offers back.
  ada->Send(Out(SvPacket::TradeRequest).Int(bobID).Bytes());
  ASSERT_TRUE(bob->Until([&] { return bob->Said("ada wants to trade"); })) << server.Output();
  bob->Send(Out(SvPacket::TradeRequest).Int(adaID).Bytes());
  ASSERT_TRUE(Next(*ada, ClPacket::ShowTradeInventory, 0)) << server.Output();
  ada->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kMoney, 500));
  bob->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kSoup, 1));
  ASSERT_TRUE(Next(*bob, ClPacket::TransferItem, 0));
  ada->Send(Out(SvPacket::ConfirmTrade).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::OtherConfirmed, 0)) << server.Output();
  bob->Send(Out(SvPacket::ConfirmTrade).Bytes());
  for (Player* p : {ada.get(), bob.get()}) {
    const auto done = Next(*p, ClPacket::FinishTrade, 0);
    ASSERT_TRUE(done) << server.Output();
    EXPECT_FALSE(p->received[*done].Fields().ReadBoolean());
  }
  EXPECT_EQ(Counted(*ada), "Money=1000 Soup=3 Pistol=0");
  EXPECT_EQ(Counted(*bob), rich);

  // Taking 200 from a briefcase would pass the limit: refused, both whole;
  // 100 fits.
  std::size_t from = ada->received.size();
  ada->Send(Out(SvPacket::Drop).Bytes());
  const auto view = Next(*ada, ClPacket::View, from);
  ASSERT_TRUE(view) << server.Output();
  const std::int32_t briefcase = ada->received[*view].Fields().ReadInt32();
  ada->Send(Move(SvPacket::TransferView, DeltaInv::MeToOther, kMoney, 300));
  ada->Send(Out(SvPacket::StopInventory).Bytes());
  EXPECT_EQ(Counted(*ada), "Money=700 Soup=3 Pistol=0");
  from = bob->received.size();
  bob->Send(Out(SvPacket::View).Int(briefcase).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::View, from)) << server.Output();
  bob->Send(Move(SvPacket::TransferView, DeltaInv::OtherToMe, kMoney, 200));
  EXPECT_EQ(Counted(*bob), rich);
  bob->Send(Move(SvPacket::TransferView, DeltaInv::OtherToMe, kMoney, 100));
  EXPECT_EQ(Counted(*bob), "Money=2147483647 Soup=3 Pistol=0");
  bob->Send(Move(SvPacket::TransferView, DeltaInv::OtherToMe, kMoney, 1));
  EXPECT_EQ(Counted(*bob), "Money=2147483647 Soup=3 Pistol=0");
}

TEST_F(HostilePlayers, APlayerRisingWithNoGroundJumpOrMountIsPutBack) {
  auto ada = Ready("ada");
  ASSERT_TRUE(Standing(*ada, [](const std::string& s) {
    return s.starts_with("Ground=") && s != "Ground=none";
  })) << server.Output();
  const auto where = [&] {
    std::istringstream in(Ask(*ada, "Where", "Where=").substr(6));
    engine::Vector3 p;
    in >> p.x >> p.y >> p.z;
    return p;
  };
  const engine::Vector3 start = where();
  // Thirty reports, each 0.5 m higher, at the client's pace of 8 a second.
  const std::size_t from = ada->received.size();
  for (int i = 1; i <= 30; ++i) {
    ada->Send(Out(SvPacket::UpdatePlayer)
                  .Vector({start.x, start.y + 0.5f * static_cast<float>(i), start.z})
                  .Rotation(engine::Quaternion::Identity())
                  .Bytes());
    ada->Until([] { return false; }, 125ms);
  }
  int putBack = 0;
  for (std::size_t i = from; i < ada->received.size(); ++i)
    putBack += ada->received[i].id() == ClPacket::RepositionSelf;
  EXPECT_GE(putBack, 20) << server.Output();
  EXPECT_LT(where().y, start.y + 3) << server.Output();
}

}  // namespace
}  // namespace qw
