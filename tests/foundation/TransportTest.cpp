/*
 * Runs the network host over real loopback sockets: connect, messages on three channels, the ways
 * a connection can end, and setup that fails. Client and server share one thread, so a test has to
 * keep servicing the hosts until the events it waits for have been recorded. Messages are built
 * and read through the shared static writer and reader in Buffers, which makes the order of
 * rewinding, writing, sending and decoding matter.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/net/NetHost.h"
#include "foundation/Buffers.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/UtilNet.h"
#include "tests/support/NetPump.h"

namespace qw {
namespace {

using engine::NetEvent;
using engine::NetEventType;
using engine::NetHost;
using Bytes = std::vector<std::uint8_t>;

using test::Find;
using test::LoopbackServer;
using test::Pump;
using test::Seen;

TEST(Transport, LoopbackConnectExchangeAndDisconnect) {
  auto server = LoopbackServer();
  auto client = engine::CreateEnetHost({});
  ASSERT_TRUE(client->IsSet());
  std::vector<Seen> sv, cl;

  const std::uint32_t versionHash = 0xCBF43926u;
  auto peer = client->Connect("127.0.0.1", server->Port(), versionHash);
  ASSERT_TRUE(peer);
  // Both hosts are pumped together, as the handshake needs an answer from each end.
  ASSERT_TRUE(Pump({{server.get(), &sv}, {client.get(), &cl}}, [&] {
    return Find(sv, NetEventType::Connect) && Find(cl, NetEventType::Connect);
  }));
  const Seen* connect = Find(sv, NetEventType::Connect);
  // The value passed to Connect reaches the server inside its connect event, before any message is
  // exchanged.
  EXPECT_EQ(connect->event.data, versionHash);
  // Both ends name the connection by the same id.
  engine::PeerId onServer = connect->event.peer;
  EXPECT_EQ(onServer, *peer);
  EXPECT_EQ(server->Address(onServer), "127.0.0.1");
  EXPECT_TRUE(server->IsConnected(onServer));
  server->SetTimeout(onServer, {8, 8000, 10000});
  server->SetThrottle(onServer, {5000, 4, 0, 100});

  // One message per channel each way, encoded by the shared writer.
  const Channel channels[] = {Channel::Reliable, Channel::Unsequenced, Channel::Unreliable};
  for (Channel ch : channels) {
    // One static writer serves both directions. Without the rewind, the new message would be
    // written behind the previous one.
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<std::uint8_t>(SvPacket::GlobalMessage));
    // The channel number travels in the payload, so the receiver can tell which message arrived.
    Buffers::WriteObject(static_cast<int>(ch), "to server");
    ASSERT_TRUE(Util::CustomSend(*client, *peer, Buffers::Message(), ch));
    Buffers::writer.SeekZero();
    Buffers::writer.WriteClPacket(ClPacket::GlobalChatMessage);
    Buffers::WriteObject(static_cast<int>(ch), "to client");
    ASSERT_TRUE(Util::CustomSend(*server, onServer, Buffers::Message(), ch));
  }
  ASSERT_TRUE(Pump({{server.get(), &sv}, {client.get(), &cl}}, [&] {
    return Find(sv, NetEventType::Receive, 2) && Find(cl, NetEventType::Receive, 2);
  }));
  auto decode = [](const std::vector<Seen>& seen, bool atServer) {
    std::vector<std::pair<int, std::string>> got;
    for (const auto& s : seen) {
      if (s.event.type != NetEventType::Receive) continue;
      // Receive loads the packet into the shared reader. The reads after it must follow the order
      // of writing: packet id, number, string.
      EXPECT_TRUE(Buffers::Receive(s.packet));
      if (atServer) {
        EXPECT_EQ(Buffers::reader.ReadSvPacket(), SvPacket::GlobalMessage);
      } else {
        EXPECT_EQ(Buffers::reader.ReadClPacket(), ClPacket::GlobalChatMessage);
      }
      // The number is read in a statement of its own, because C++ does not fix the order in which
      // function arguments are evaluated. Two reads inside the call below could swap.
      int ch = Buffers::reader.ReadInt32();
      got.emplace_back(ch, Buffers::reader.ReadString());
    }
    // Arrival order across different channels is not fixed, so the messages are sorted before they
    // are compared.
    std::sort(got.begin(), got.end());
    return got;
  };
  using Got = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(decode(sv, true), (Got{{1, "to server"}, {2, "to server"}, {32, "to server"}}));
  EXPECT_EQ(decode(cl, false), (Got{{1, "to client"}, {2, "to client"}, {32, "to client"}}));
  EXPECT_GE(Util::CustomRTT(*server, onServer), 0.0f);

  // The server ends the connection at once; the client gets the code.
  server->DisconnectNow(onServer, static_cast<std::uint32_t>(DisconnectTypes::Kicked));
  // The server drops the peer as soon as the call returns, without waiting for an answer from the
  // client.
  EXPECT_FALSE(server->IsConnected(onServer));
  NetEvent bye;
  ASSERT_TRUE(test::WaitUntil([&] {
    // Service returns a positive value while it delivers events. The loop skips other events and
    // stops at the disconnect, so a further call does not overwrite it.
    while (bye.type != NetEventType::Disconnect && client->Service(bye) > 0) {
    }
    return bye.type == NetEventType::Disconnect;
  }));
  EXPECT_EQ(bye.peer, *peer);
  EXPECT_EQ(bye.data, 6u);
  // The peer's address still answers while its event is handled.
  EXPECT_EQ(client->Address(*peer), "127.0.0.1");
  // The peer is released by the next Service call, after which its address reads as empty. Code
  // that needs the address must take it while handling the event.
  NetEvent none;
  client->Service(none);
  EXPECT_EQ(client->Address(*peer), "");
  // A disconnect made here raises no event here.
  Pump(
      {{server.get(), &sv}}, [] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(Find(sv, NetEventType::Disconnect));
}

TEST(Transport, ClientLeavesAfterItsQueuedPackets) {
  auto server = LoopbackServer();
  auto client = engine::CreateEnetHost({});
  std::vector<Seen> sv, cl;
  auto peer = client->Connect("127.0.0.1", server->Port(), 1);
  ASSERT_TRUE(peer);
  ASSERT_TRUE(Pump({{server.get(), &sv}, {client.get(), &cl}},
                   [&] { return Find(cl, NetEventType::Connect); }));

  const Bytes last = {static_cast<std::uint8_t>(SvPacket::MenuClosed)};
  // The packet is queued before the disconnect is requested. DisconnectLater lets it go out first,
  // so the server receives both.
  ASSERT_TRUE(client->Send(*peer, last, engine::Delivery::Reliable));
  client->DisconnectLater(*peer, static_cast<std::uint32_t>(DisconnectTypes::ClientIssue));
  // Here the leaving side gets a Disconnect event as well, unlike the side that calls
  // DisconnectNow in the test above.
  ASSERT_TRUE(Pump({{server.get(), &sv}, {client.get(), &cl}}, [&] {
    return Find(sv, NetEventType::Disconnect) && Find(cl, NetEventType::Disconnect);
  }));
  const Seen* got = Find(sv, NetEventType::Receive);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->packet, last);
  EXPECT_EQ(Find(sv, NetEventType::Disconnect)->event.data, 2u);
}

TEST(Transport, UnansweredConnectTimesOut) {
  // A bound UDP port that never answers.
  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  // The port stays zero, so the system picks a free one, and getsockname reads back which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);

  auto client = engine::CreateEnetHost({});
  auto peer = client->Connect("127.0.0.1", ntohs(addr.sin_port), 1);
  ASSERT_TRUE(peer);
  // The limits are set while the connect is still pending and are kept short, so the attempt ends
  // quickly. It is reported as Timeout, not Disconnect.
  client->SetTimeout(*peer, {1, 100, 200});
  std::vector<Seen> cl;
  EXPECT_TRUE(Pump({{client.get(), &cl}}, [&] { return !cl.empty(); }));
  ASSERT_EQ(cl.size(), 1u);
  EXPECT_EQ(cl[0].event.type, NetEventType::Timeout);
  EXPECT_EQ(cl[0].event.peer, *peer);
  // The socket stays open until now, since a closed port may be answered with an ICMP error
  // instead of silence.
  close(sock);
}

TEST(Transport, UnsetHostsAndUnknownNamesFailCleanly) {
  auto client = engine::CreateEnetHost({});
  EXPECT_FALSE(client->Connect("not a host name", 5557, 1));
  // No peer with this id was ever connected, and the send reports failure.
  EXPECT_FALSE(client->Send(12345, Bytes{1}, engine::Delivery::Reliable));
  EXPECT_FALSE(engine::ResolveIPv4("not a host name"));
  EXPECT_EQ(engine::ResolveIPv4("127.0.0.1"), "127.0.0.1");

  auto server = LoopbackServer();
  engine::HostSettings same;
  same.bind = true;
  same.bindAddress = "127.0.0.1";
  same.port = server->Port();
  // The first server still holds the port, so this bind fails. The caller gets a host object all
  // the same and must ask IsSet(). Connect then gives nothing and Service returns a negative
  // value.
  auto second = engine::CreateEnetHost(same);
  EXPECT_FALSE(second->IsSet());
  EXPECT_FALSE(second->Error().empty());
  EXPECT_FALSE(second->Connect("127.0.0.1", 1, 1));
  NetEvent ev;
  EXPECT_LT(second->Service(ev), 0);
}

}  // namespace
}  // namespace qw
