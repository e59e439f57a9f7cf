// The join against a hand-driven server on loopback: a repeated offer and
// the acknowledgement of a long download.
#include <gtest/gtest.h>

#include "foundation/SvPacket.h"
#include "foundation/messages/ToServer.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/HandServer.h"

namespace qw {
namespace {

using test::ClientFixture;
using test::HandServer;

std::vector<std::string> ConnectArgs(const HandServer& s) {
  return {"-connect", "127.0.0.1:" + std::to_string(s.host->Port())};
}

bool RunWith(ClientFixture& f, HandServer& s, const std::function<bool()>& done) {
  return f.RunUntil([&] {
    s.Service();
    return done();
  });
}

void Frames(ClientFixture& f, HandServer& s, int n) {
  for (int i = 0; i < n; ++i) {
    f.app->Frame();
    s.Service();
  }
}

int Count(const HandServer& s, SvPacket id) {
  int n = 0;
  for (const auto& p : s.Received()) n += !p.empty() && p[0] == static_cast<uint8_t>(id);
  return n;
}

// Whatever the client sent before this has arrived once the marker has:
// the reliable channel keeps its order.
bool Drained(ClientFixture& f, HandServer& s) {
  const int before = Count(s, SvPacket::Ready);
  f.app->clManager().Send(Channel::Reliable, msg::sv::Ready{});
  return RunWith(f, s, [&] { return Count(s, SvPacket::Ready) > before; });
}

auto Offer(std::vector<std::string> keys) {
  return [keys](MyWriter& w) {
    w.WriteInt32(static_cast<int32_t>(keys.size()));
    for (const auto& k : keys) w.WriteString(k);
    w.WriteString("0123456789abcdef0123456789abcdef");
    w.WriteInt32(8080);
    w.WriteBoolean(false);
    w.WriteBoolean(false);
  };
}

// A second offer replaces the first: one answer, for the packs offered last.
TEST(JoinOffers, ASecondOfferIsAnsweredOnceWithItsOwnPacks) {
  HandServer server;
  ClientFixture f(ConnectArgs(server));
  f.Start();
  ASSERT_TRUE(RunWith(f, server, [&] { return !server.Received().empty(); }));
  server.Send(ClPacket::TransferInfo,
              Offer({"00000000000000000000000000000001", "00000000000000000000000000000002",
                     "00000000000000000000000000000003"}));
  server.Send(ClPacket::TransferInfo, Offer({}));
  ASSERT_TRUE(RunWith(f, server, [&] { return Count(server, SvPacket::Cache) >= 1; }));
  // Long enough for the first offer's check to have come to its end.
  Frames(f, server, 20);
  ASSERT_TRUE(Drained(f, server));
  EXPECT_EQ(Count(server, SvPacket::Cache), 1);
  for (const auto& p : server.Received())
    if (!p.empty() && p[0] == static_cast<uint8_t>(SvPacket::Cache)) {
      // No pack flags (a 32-bit count of 0), then the map's flag.
      EXPECT_EQ(p, (std::vector<uint8_t>{static_cast<uint8_t>(SvPacket::Cache), 0, 0, 0, 0, 0}));
    }
  EXPECT_TRUE(SceneManager::Current()->assetFiles.Keys().empty());
}

// The 32nd chunk of a download and every one after it are acknowledged: 40
// chunks give 9 acknowledgements.
TEST(JoinOffers, FortyChunksAreAcknowledgedNineTimes) {
  HandServer server;
  ClientFixture f(ConnectArgs(server));
  f.Start();
  ASSERT_TRUE(RunWith(f, server, [&] { return !server.Received().empty(); }));
  server.Send(ClPacket::LoadingMenu, [](MyWriter& w) { w.WriteInt32(40); });
  for (int i = 0; i < 40; ++i)
    server.Send(ClPacket::MapData, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>{7}); });
  ASSERT_TRUE(RunWith(f, server, [&] { return Count(server, SvPacket::ResetPacketCounter) >= 9; }));
  Frames(f, server, 10);
  ASSERT_TRUE(Drained(f, server));
  EXPECT_EQ(Count(server, SvPacket::ResetPacketCounter), 9);
  EXPECT_EQ(f.app->reloads(), 0);
}

// A server that ends the downloads twice gets one map built and one Loaded.
TEST(JoinOffers, ASecondEndOfTheDownloadsIsIgnored) {
  HandServer server;
  ClientFixture f(ConnectArgs(server));
  f.Start();
  ASSERT_TRUE(RunWith(f, server, [&] { return !server.Received().empty(); }));
  server.Send(ClPacket::FinishedData, [](MyWriter&) {});
  ASSERT_TRUE(RunWith(f, server, [&] { return Count(server, SvPacket::Loaded) == 1; }));
  server.Send(ClPacket::FinishedData, [](MyWriter&) {});
  Frames(f, server, 20);
  ASSERT_TRUE(Drained(f, server));
  EXPECT_EQ(Count(server, SvPacket::Loaded), 1);
}

}  // namespace
}  // namespace qw
