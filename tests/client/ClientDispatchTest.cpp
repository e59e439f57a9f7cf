// The client core against a hand-driven server on loopback: the greeting,
// the guarded dispatch, and the join's checks of untrusted server data.
#include <gtest/gtest.h>

#include <array>

#include "engine/log/Log.h"
#include "foundation/messages/ToServer.h"
#include "tests/client/ClientFixture.h"
#include "tests/client/HandServer.h"

namespace qw {
namespace {

using test::ClientFixture;
using test::HandServer;

// Plays the server by hand, so a test can send the client well-formed, broken or lying messages
// and see whether it carries on or reloads to the menu. ConnectArgs points a ClientFixture at the
// HandServer's own port, and RunWith then drives both ends in one loop until a condition holds.
// The server must therefore exist before the fixture, and a test waits for the connection or the
// client's first message before it sends anything.
std::vector<std::string> ConnectArgs(const HandServer& s) {
  return {"-connect", "127.0.0.1:" + std::to_string(s.host->Port())};
}

// The server is serviced inside the condition, which RunUntil checks between client frames.
// Without that call the server would handle no events while the client waits. The result is false
// when the time runs out first.
bool RunWith(ClientFixture& f, HandServer& s, const std::function<bool()>& done) {
  return f.RunUntil([&] {
    s.Service();
    return done();
  });
}

TEST(ClientConnection, ReadyIsTheFirstMessageAndBadMessagesLeaveTheConnectionUp) {
  HandServer server;
  ClientFixture f(ConnectArgs(server));
  engine::LogCapture log;
  ClManager& m = f.Start();
  ASSERT_TRUE(RunWith(f, server, [&] { return !server.Received().empty(); }));
  EXPECT_EQ(server.Received()[0], (std::vector<uint8_t>{0, 0}));  // Ready, a desktop client
  EXPECT_TRUE(m.connected());
  EXPECT_TRUE(m.encoder && m.decoder);  // the voice codec, made when connecting

  // 152 is refused under the name Max and 200 under its bare number, as the log checks below
  // expect.
  server.SendRaw({152});
  server.SendRaw({200});
  // LoadingMenu carries a four-byte integer, and only two of its bytes follow the id.
  server.SendRaw({static_cast<uint8_t>(ClPacket::LoadingMenu), 1, 0});  // cut short
  server.SendRaw({static_cast<uint8_t>(ClPacket::ExecuteCS), 0xff});    // a broken text
  // Valid data after four bad messages: two jobs arriving proves that dispatch still works. The
  // second job is empty, so its jobIndex of 1 has to come from its place in the list.
  server.Send(ClPacket::JobData, [](MyWriter& w) { w.WriteString("[{\"jobName\": \"A\"}, {}]"); });
  ASSERT_TRUE(RunWith(f, server, [&] { return m.jobs.size() == 2; }));
  EXPECT_TRUE(log.Contains("[CLIENT] Invalid packet: Max"));
  EXPECT_TRUE(log.Contains("[CLIENT] Invalid packet: 200"));
  EXPECT_TRUE(log.Contains("[CLIENT] Dropped LoadingMenu message"));
  EXPECT_EQ(m.jobs[1]["jobIndex"], 1);
  EXPECT_TRUE(m.connected());
  EXPECT_EQ(f.app->reloads(), 0);
  EXPECT_EQ(test::Find(server.seen, engine::NetEventType::Disconnect), nullptr);
  // Ready went once.
  int ready = 0;
  // The emptiness test comes first, so p[0] is never read from an empty message.
  for (const auto& p : server.Received()) ready += !p.empty() && p[0] == 0;
  EXPECT_EQ(ready, 1);
}

TEST(ClientConnection, ADisconnectWithItsCodeReturnsToTheMainMenuWithItsText) {
  HandServer server;
  ClientFixture f(ConnectArgs(server));
  f.Start();
  ASSERT_TRUE(RunWith(f, server, [&] { return server.Connected() != nullptr; }));
  server.host->DisconnectNow(server.Connected()->event.peer,
                             static_cast<uint32_t>(DisconnectTypes::Banned));
  ASSERT_TRUE(RunWith(f, server, [&] { return f.app->reloads() == 1; }));
  EXPECT_EQ(f.app->clManager().screen, ClManager::Screen::MainMenu);
  EXPECT_EQ(f.app->clManager().gameMessage, "Banned");
}

TEST(ClientConnection, SendingWithoutAConnectionSendsNothing) {
  ClientFixture f;
  ClManager& m = f.Start();
  m.Send(Channel::Reliable, msg::sv::Loaded{});  // no host: nothing, no crash
  EXPECT_FALSE(m.connected());
}

TEST(ClientConnection, AnUnresolvableServerReloadsWithClientIssue) {
  // The .invalid ending is reserved and never resolves, so the failure needs no particular network
  // setup.
  ClientFixture f({"-connect", "no.such.host.invalid:5557"});
  engine::LogCapture log;
  f.Start();
  ASSERT_TRUE(f.RunUntil([&] { return f.app->reloads() == 1; }));
  EXPECT_TRUE(log.Contains("[CLIENT] Clienthost could not connect to: no.such.host.invalid"));
  EXPECT_EQ(f.app->clManager().gameMessage, "Client Issue");
}

// The join refuses what a hostile server could use against the client.
TEST(ClientJoinChecks, UntrustedCountsNamesAndSizesEndTheJoinWithClientIssue) {
  const std::string goodHash = "0123456789abcdef0123456789abcdef";
  // The count is passed apart from the keys so that the two can disagree. The returned writer
  // copies its values, since these parameters are gone by the time it runs.
  auto transfer = [](int32_t count, std::vector<std::string> keys, std::string hash) {
    return [=](MyWriter& w) {
      w.WriteInt32(count);
      for (const auto& k : keys) w.WriteString(k);
      w.WriteString(hash);
      w.WriteInt32(8080);
      w.WriteBoolean(false);
      w.WriteBoolean(false);
    };
  };
  struct Case {
    const char* what;
    std::function<void(HandServer&)> send;
  } cases[] = {
      {"a map hash that walks out of the cache",
       [&](HandServer& s) {
         s.Send(ClPacket::TransferInfo, transfer(0, {}, "../../../etc/passwd"));
       }},
      {"an upper-case hash",
       [&](HandServer& s) {
         // The length is right and the digits are valid hex, so only the letter case can cause the
         // refusal.
         s.Send(ClPacket::TransferInfo, transfer(0, {}, "0123456789ABCDEF0123456789ABCDEF"));
       }},
      {"a negative pack count",
       [&](HandServer& s) { s.Send(ClPacket::TransferInfo, transfer(-1, {}, goodHash)); }},
      {"a pack count beyond the message",
       [&](HandServer& s) { s.Send(ClPacket::TransferInfo, transfer(1000000, {}, goodHash)); }},
      {"transfer information cut short",
       [](HandServer& s) {
         s.SendRaw({static_cast<uint8_t>(ClPacket::TransferInfo), 1, 0});
       }},
      {"a pack key that is a path",
       [&](HandServer& s) { s.Send(ClPacket::TransferInfo, transfer(1, {"../x"}, goodHash)); }},
      {"a negative download size",
       [](HandServer& s) { s.Send(ClPacket::LoadingMenu, [](MyWriter& w) { w.WriteInt32(-5); }); }},
      {"a chunk without an announced download",
       [](HandServer& s) {
         s.Send(ClPacket::MapData, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>(4)); });
       }},
      {"a chunk past the announced size",
       [](HandServer& s) {
         // Ten bytes are announced: the first chunk of 6 fits and leaves 4, so the second runs 2
         // past the end.
         s.Send(ClPacket::LoadingMenu, [](MyWriter& w) { w.WriteInt32(10); });
         s.Send(ClPacket::MapData, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>(6)); });
         s.Send(ClPacket::MapData, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>(6)); });
       }},
      {"a map larger than the message buffer",
       [](HandServer& s) {
         // Only 6 bytes follow, so the refusal must come from the announced size and not from the
         // data received.
         s.Send(ClPacket::LoadingMenu, [](MyWriter& w) { w.WriteInt32(9000000); });
         s.Send(ClPacket::MapData, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>(6)); });
       }},
  };
  for (const Case& c : cases) {
    // A new server and fixture per case give each one an empty cache and a reload count starting
    // at 0.
    HandServer server;
    ClientFixture f(ConnectArgs(server));
    f.Start();
    ASSERT_TRUE(RunWith(f, server, [&] { return !server.Received().empty(); })) << c.what;
    c.send(server);
    ASSERT_TRUE(RunWith(f, server, [&] { return f.app->reloads() == 1; })) << c.what;
    EXPECT_EQ(f.app->clManager().gameMessage, "Client Issue") << c.what;
    // The refusal must come before anything is written to the cache.
    EXPECT_TRUE(std::filesystem::is_empty(Paths::absoluteCachePath)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(f.dir.path / "etc")) << c.what;
  }
}

}  // namespace
}  // namespace qw
