// Trade, shops and dropped briefcases between real players: the real
// program as a dedicated server with the default map and a fixture plugin
// that hands out soup and counts inventories, driven by real ENet clients
// on loopback. Two players trade and both inventories hold the right items
// after a confirm and after a call-off; a purchase from the map's gun shop
// changes money and stock; a dropped briefcase holds what was put in it
// for the next viewer.
#include <gtest/gtest.h>

#include <optional>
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
const std::int32_t kPistol = Util::GetPrefabIndex("Pistol");

std::int32_t BigEndianInt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                   std::uint32_t{b[at + 2]} << 8 | b[at + 3]);
}

// The byte array that follows the id and an int32 ID, checked against its
// length field.
std::vector<std::uint8_t> Blob(const test::Message& m) {
  EXPECT_GE(m.bytes.size(), 9u);
  MyReader r = m.Fields();
  r.ReadInt32();
  EXPECT_EQ(r.ReadInt32(), static_cast<std::int32_t>(m.bytes.size() - 9));
  return {m.bytes.begin() + 9, m.bytes.end()};
}

class TradeShop : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "traderules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  // Joined, ready, moved beside the shops and offered "Count".
  std::unique_ptr<Player> Ready(const std::string& name) {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::AddSelfAction); })) << server.Output();
    return p;
  }
  // The player's money, soups and pistols as the server holds them.
  static std::string Counted(Player& p) {
    const std::size_t from = p.received.size();
    p.Send(Out(SvPacket::SelfAction).Text("Count").Bytes());
    std::string text;
    p.Until([&] {
      for (std::size_t i = from; i < p.received.size(); ++i)
        if (p.received[i].id() == ClPacket::GameMessage) {
          const std::string s = p.received[i].Fields().ReadString();
          if (s.starts_with("Money=")) text = s;
        }
      return !text.empty();
    });
    return text;
  }
  // Waits for a message of that id after from; its index.
  static std::optional<std::size_t> Next(Player& p, ClPacket id, std::size_t from) {
    p.Until([&] { return p.Has(id, from); });
    return p.Find(id, from);
  }
  // The gun shop's ID as the fixture told it.
  static std::optional<std::int32_t> GunShop(const Player& p) {
    for (const std::string& s : p.GameMessages())
      if (s.starts_with("GunShop ")) return std::stoi(s.substr(8));
    return std::nullopt;
  }
  static std::vector<std::uint8_t> Move(SvPacket id, std::uint8_t code, std::int32_t item,
                                        std::int32_t n) {
    return Out(id).Byte(code).Int(item).Int(n).Bytes();
  }

  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
};

TEST_F(TradeShop, ATradeIsCarriedOutOrCalledOffAndAShopSells) {
  auto ada = Ready("ada");
  auto bob = Ready("bob");
  const std::int32_t adaID = ada->Self()->id, bobID = bob->Self()->id;
  ASSERT_EQ(Counted(*ada), "Money=1000 Soup=3 Pistol=0");

  // Both ask: one trade opens, each shown the other.
  ada->Send(Out(SvPacket::TradeRequest).Int(bobID).Bytes());
  ASSERT_TRUE(bob->Until([&] { return bob->Said("ada wants to trade"); })) << server.Output();
  bob->Send(Out(SvPacket::TradeRequest).Int(adaID).Bytes());
  auto shown = Next(*ada, ClPacket::ShowTradeInventory, 0);
  ASSERT_TRUE(shown) << server.Output();
  EXPECT_EQ(ada->received[*shown].Fields().ReadInt32(), bobID);
  ASSERT_TRUE(Next(*bob, ClPacket::ShowTradeInventory, 0));

  // Two soups for 300; ada finalises, bob confirms, ada confirms.
  ada->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kSoup, 2));
  bob->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kMoney, 300));
  ada->Send(Out(SvPacket::FinalizeTrade).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::OtherFinalized, 0));
  ASSERT_TRUE(Next(*ada, ClPacket::SelfFinalized, 0));
  bob->Send(Out(SvPacket::ConfirmTrade).Bytes());
  ASSERT_TRUE(Next(*ada, ClPacket::OtherConfirmed, 0));
  ada->Send(Out(SvPacket::ConfirmTrade).Bytes());
  for (Player* p : {ada.get(), bob.get()}) {
    const auto done = Next(*p, ClPacket::FinishTrade, 0);
    ASSERT_TRUE(done);
    EXPECT_TRUE(p->received[*done].Fields().ReadBoolean());
  }
  EXPECT_EQ(Counted(*ada), "Money=1300 Soup=1 Pistol=0");
  EXPECT_EQ(Counted(*bob), "Money=700 Soup=5 Pistol=0");

  // Again, and bob closes the window: each gets its own offer back.
  const std::size_t adaFrom = ada->received.size(), bobFrom = bob->received.size();
  ada->Send(Out(SvPacket::TradeRequest).Int(bobID).Bytes());
  bob->Send(Out(SvPacket::TradeRequest).Int(adaID).Bytes());
  ASSERT_TRUE(Next(*bob, ClPacket::ShowTradeInventory, bobFrom));
  ada->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kSoup, 1));
  bob->Send(Move(SvPacket::TransferTrade, DeltaInv::MeToTrade, kMoney, 700));
  bob->Send(Out(SvPacket::StopInventory).Bytes());
  for (auto [p, from] : {std::pair{ada.get(), adaFrom}, std::pair{bob.get(), bobFrom}}) {
    const auto done = Next(*p, ClPacket::FinishTrade, from);
    ASSERT_TRUE(done);
    EXPECT_FALSE(p->received[*done].Fields().ReadBoolean());
  }
  EXPECT_EQ(Counted(*ada), "Money=1300 Soup=1 Pistol=0");
  EXPECT_EQ(Counted(*bob), "Money=700 Soup=5 Pistol=0");

  // The gun shop: its stock as shown, then a pistol bought at the marked-up
  // price for the stock of 4.
  const auto shop = GunShop(*ada);
  ASSERT_TRUE(shop) << server.Output();
  ada->Send(Out(SvPacket::Shop).Int(*shop).Bytes());
  const auto shopping = Next(*ada, ClPacket::Shopping, 0);
  ASSERT_TRUE(shopping) << server.Output();
  EXPECT_EQ(ada->received[*shopping].Fields().ReadInt32(), *shop);
  const std::vector<std::uint8_t> stock = Blob(ada->received[*shopping]);
  std::optional<std::int32_t> pistols;
  for (std::size_t at = 0; at + 12 <= stock.size(); at += 12)
    if (BigEndianInt(stock, at) == kPistol) pistols = BigEndianInt(stock, at + 4);
  EXPECT_EQ(pistols, 4);
  const std::size_t beforeBuy = ada->received.size();
  ada->Send(Move(SvPacket::TransferShop, DeltaInv::OtherToMe, kPistol, 1));
  const auto price = Next(*ada, ClPacket::UpdateShopValue, beforeBuy);
  ASSERT_TRUE(price) << server.Output();
  MyReader value = ada->received[*price].Fields();
  EXPECT_EQ(value.ReadInt32(), kPistol);
  EXPECT_EQ(value.ReadInt32(), 653);  // ceil(750 / 4^0.1): the next pistol, at a stock of 3
  // ceil(750 / 5^0.1) = 639 paid.
  EXPECT_EQ(Counted(*ada), "Money=661 Soup=1 Pistol=1");
  ada->Send(Out(SvPacket::StopInventory).Bytes());

  // A briefcase dropped with a soup in it shows that soup to bob.
  const std::size_t beforeDrop = ada->received.size();
  ada->Send(Out(SvPacket::Drop).Bytes());
  const auto view = Next(*ada, ClPacket::View, beforeDrop);
  ASSERT_TRUE(view) << server.Output();
  const std::int32_t briefcase = ada->received[*view].Fields().ReadInt32();
  EXPECT_TRUE(Blob(ada->received[*view]).empty());
  ada->Send(Move(SvPacket::TransferView, DeltaInv::MeToOther, kSoup, 1));
  ada->Send(Out(SvPacket::StopInventory).Bytes());
  EXPECT_EQ(Counted(*ada), "Money=661 Soup=0 Pistol=1");
  const std::size_t beforeView = bob->received.size();
  bob->Send(Out(SvPacket::View).Int(briefcase).Bytes());
  const auto seen = Next(*bob, ClPacket::View, beforeView);
  ASSERT_TRUE(seen) << server.Output();
  EXPECT_EQ(bob->received[*seen].Fields().ReadInt32(), briefcase);
  const std::vector<std::uint8_t> blob = Blob(bob->received[*seen]);
  ASSERT_EQ(blob.size(), 8u);
  EXPECT_EQ(BigEndianInt(blob, 0), kSoup);
  EXPECT_EQ(BigEndianInt(blob, 4), 1);
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
