/*
 * Runs the host made by CreateThreadedHost against real clients over loopback and checks order,
 * batching, full queues and shutdown. Packets carry a running number in their first four bytes,
 * written by Numbered and read back by NumberOf, so one comparison with Count shows loss, repeats
 * and reordering together. Clients connects the far ends, and Pump runs the listed hosts,
 * gathering their events in Seen lists until a condition holds or the time is up. Both ends live
 * on the test's thread, so a wait must pump both sides or the exchange stalls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "engine/net/ThreadedHost.h"
#include "tests/support/NetPump.h"

namespace qw::engine {
namespace {

using test::Find;
using test::Pump;
using test::Seen;

// No port is set here, so clients have to ask the host for Port(). The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<NetHost> ThreadedServer(std::size_t peerCount, const HandOverLimits& limits = {}) {
  HostSettings s;
  s.peerCount = peerCount;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  auto host = CreateThreadedHost(s, limits);
  EXPECT_TRUE(host->IsSet()) << host->Error();
  return host;
}

// Sizes under 4 are raised to 4 so the number fits. The rest is filled with the low byte of n: 300
// is 0x12C, so its filler is 0x2C. The number is in the machine's own byte order, which is enough
// as both ends run in one process.
std::vector<std::uint8_t> Numbered(std::uint32_t n, std::size_t size = 8) {
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(size, 4), static_cast<std::uint8_t>(n));
  std::memcpy(bytes.data(), &n, 4);
  return bytes;
}

// A packet too short to hold a number reads as 0 instead of reading past its end.
std::uint32_t NumberOf(const Seen& s) {
  std::uint32_t n = 0;
  if (s.packet.size() >= 4) std::memcpy(&n, s.packet.data(), 4);
  return n;
}

// The numbers each peer's packets carried, in the order they came.
std::vector<std::uint32_t> NumbersFrom(const std::vector<Seen>& seen, PeerId peer) {
  // Works on either side's list, since the id from Connect names the same connection at the client
  // and at the server.
  std::vector<std::uint32_t> out;
  for (const auto& s : seen)
    if (s.event.type == NetEventType::Receive && s.event.peer == peer) out.push_back(NumberOf(s));
  return out;
}

// The expected result for n packets sent in order: Count(4) is 0, 1, 2, 3.
std::vector<std::uint32_t> Count(std::uint32_t n) {
  std::vector<std::uint32_t> out(n);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = i;
  return out;
}

// The three vectors run in parallel: index i is one client's host, its events and its connection
// id.
struct Clients {
  std::vector<std::unique_ptr<NetHost>> hosts;
  std::vector<std::vector<Seen>> seen;
  // Ids as returned by the clients' Connect. The tests also pass them to the server's Send and
  // look them up in its events, so they must mean the same connection there.
  std::vector<PeerId> ids;

  // Meant to be called once per object: seen is sized before any pointer into it is handed out by
  // All, and growing it during a Pump would leave those pointers dangling.
  bool Join(NetHost& server, std::vector<Seen>& atServer, int n) {
    seen.resize(n);
    for (int i = 0; i < n; ++i) {
      hosts.push_back(CreateEnetHost({}));
      auto id = hosts.back()->Connect("127.0.0.1", server.Port(), 7);
      if (!id) return false;
      ids.push_back(*id);
    }
    return Pump(
        All(server, atServer),
        [&] {
          // Connect only begins the handshake, and the two ends learn of its completion at
          // different moments, so the wait covers every client's event and the server's nth one.
          for (int i = 0; i < n; ++i)
            if (!Find(seen[i], NetEventType::Connect)) return false;
          return Find(atServer, NetEventType::Connect, n - 1) != nullptr;
        },
        std::chrono::seconds(20));
  }
  std::vector<std::pair<NetHost*, std::vector<Seen>*>> All(NetHost& server,
                                                           std::vector<Seen>& atServer) {
    // Holds plain pointers into hosts and seen, so the list is built afresh for each Pump and not
    // kept.
    std::vector<std::pair<NetHost*, std::vector<Seen>*>> all{{&server, &atServer}};
    for (std::size_t i = 0; i < hosts.size(); ++i) all.push_back({hosts[i].get(), &seen[i]});
    return all;
  }
};

// Packets keep their order per peer both ways, whether sent alone or
// shared, with several peers' traffic interleaved.
TEST(ThreadedHost, PacketsKeepTheirOrderPerPeerBothWays) {
  auto server = ThreadedServer(4);
  std::vector<Seen> atServer;
  Clients c;
  ASSERT_TRUE(c.Join(*server, atServer, 3));
  constexpr std::uint32_t kCount = 300;
  for (std::uint32_t n = 0; n < kCount; ++n) {
    for (std::size_t i = 0; i < c.hosts.size(); ++i)
      ASSERT_TRUE(c.hosts[i]->Send(c.ids[i], Numbered(n, 40 + n % 200), Delivery::Reliable));
    // Even numbers go out as one shared packet, odd ones as separate sends. Both must pass through
    // the same per-peer order, or the two kinds would overtake each other.
    if (n % 2 == 0) {
      EXPECT_EQ(server->SendToMany(c.ids, Numbered(n, 300), Delivery::Reliable), 3u);
    } else {
      for (PeerId id : c.ids) ASSERT_TRUE(server->Send(id, Numbered(n), Delivery::Reliable));
    }
    // The condition holds at once, so this gives the hosts just a short turn. It mixes arriving
    // traffic with the sending and lets queues drain before all 300 rounds are in.
    if (n % 50 == 0) Pump(c.All(*server, atServer), [] { return true; });
  }
  ASSERT_TRUE(Pump(
      c.All(*server, atServer),
      [&] {
        // Waits by number of packets alone; the exact comparison below then judges their order.
        for (std::size_t i = 0; i < c.hosts.size(); ++i)
          if (NumbersFrom(atServer, c.ids[i]).size() < kCount ||
              NumbersFrom(c.seen[i], c.ids[i]).size() < kCount)
            return false;
        return true;
      },
      std::chrono::seconds(30)));
  for (std::size_t i = 0; i < c.hosts.size(); ++i) {
    EXPECT_EQ(NumbersFrom(atServer, c.ids[i]), Count(kCount)) << "from client " << i;
    EXPECT_EQ(NumbersFrom(c.seen[i], c.ids[i]), Count(kCount)) << "to client " << i;
    EXPECT_EQ(server->Address(c.ids[i]), "127.0.0.1");
    EXPECT_TRUE(server->IsConnected(c.ids[i]));
  }
}

// Each call sequence up to a 0 is one frame's batch: bounded, each event
// given once, and what arrives meanwhile waits for the next frame.
TEST(ThreadedHost, EventsComeOnceAFrameInBoundedBatches) {
  HandOverLimits limits;
  limits.events = 8;
  auto server = ThreadedServer(2, limits);
  std::vector<Seen> atServer;
  Clients c;
  ASSERT_TRUE(c.Join(*server, atServer, 1));
  constexpr std::uint32_t kCount = 100;
  for (std::uint32_t n = 0; n < kCount; ++n)
    ASSERT_TRUE(c.hosts[0]->Send(c.ids[0], Numbered(n), Delivery::Reliable));
  // Sends the queued packets now, without waiting for the client's next turn in Pump.
  c.hosts[0]->Flush();
  std::vector<Seen> got;
  std::size_t largestBatch = 0, frames = 0;
  // Bounds the loop, so a lost packet fails the test instead of hanging it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (got.size() < kCount && std::chrono::steady_clock::now() < deadline) {
    NetEvent e;
    std::size_t batch = 0;
    while (server->Service(e) > 0) {
      ++batch;
      // The bytes are copied out because e is reused by the next Service call.
      got.push_back({e, {e.packet.begin(), e.packet.end()}});
    }
    largestBatch = std::max(largestBatch, batch);
    ++frames;
    // The client needs turns as well: reliable delivery depends on it handling acknowledgements
    // and sending what is still waiting.
    Pump({{c.hosts[0].get(), &c.seen[0]}}, [] { return true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(NumbersFrom(got, c.ids[0]), Count(kCount));
  EXPECT_LE(largestBatch, limits.events);
  // With 100 packets and 8 to a batch, 13 frames are really needed; the integer division asks for
  // at least 12.
  EXPECT_GE(frames, kCount / limits.events);
}

// A frame that sends more than the queue takes: unreliable packets are
// dropped and the connection lives; a reliable one that does not fit ends
// its connection, which the game hears as a time-out. Both are logged, and
// the frame is never held up.
TEST(ThreadedHost, AFullOutgoingQueueDropsOrClosesByDelivery) {
  HandOverLimits limits;
  limits.packets = 4;
  auto server = ThreadedServer(2, limits);
  std::vector<Seen> atServer;
  Clients c;
  ASSERT_TRUE(c.Join(*server, atServer, 1));
  const PeerId peer = c.ids[0];
  ASSERT_TRUE(Pump(c.All(*server, atServer), [] { return true; }));  // an empty queue
  LogCapture log;
  int queued = 0;
  // Nothing is serviced between these sends, so the queue of 4 takes numbers 0 to 3 and refuses
  // the other six. Send's bool is summed to count the accepted ones.
  for (std::uint32_t n = 0; n < 10; ++n)
    queued += server->Send(peer, Numbered(n), Delivery::Unreliable);
  EXPECT_EQ(queued, 4);
  EXPECT_TRUE(server->IsConnected(peer));
  // Six were refused, yet the line says 1: it is written at the first drop, not after the last.
  EXPECT_TRUE(log.Contains(
      "[NET] Outgoing packets did not fit the transport's queue: 1 unreliable dropped, 0 "
      "connections closed"));
  ASSERT_TRUE(Pump(
      c.All(*server, atServer), [&] { return NumbersFrom(c.seen[0], peer).size() == 4; },
      std::chrono::seconds(20)));
  EXPECT_EQ(NumbersFrom(c.seen[0], peer), Count(4));

  queued = 0;
  // Number 4 does not fit and closes the connection; 5 to 9 then find it closed, so the count is
  // again 4.
  for (std::uint32_t n = 0; n < 10; ++n)
    queued += server->Send(peer, Numbered(n), Delivery::Reliable);
  EXPECT_EQ(queued, 4);
  // The peer counts as gone straight away, before the time-out event has been taken from Service.
  EXPECT_FALSE(server->IsConnected(peer));
  ASSERT_TRUE(Pump(
      c.All(*server, atServer), [&] { return Find(atServer, NetEventType::Timeout) != nullptr; },
      std::chrono::seconds(20)));
  EXPECT_EQ(Find(atServer, NetEventType::Timeout)->event.peer, peer);
  EXPECT_EQ(server->Address(peer), "");
}

// A host destroyed right after sending much more than one flush carries
// still delivers all of it, in order, to a peer that answers.
TEST(ThreadedHost, ShutdownWithPacketsInFlightLosesNone) {
  // Here the client is threaded too, as it is the client's destruction that is tested.
  auto server = ThreadedServer(2);
  auto client = CreateThreadedHost({});
  auto id = client->Connect("127.0.0.1", server->Port(), 7);
  ASSERT_TRUE(id);
  std::vector<Seen> atServer, atClient;
  ASSERT_TRUE(Pump(
      {{server.get(), &atServer}, {client.get(), &atClient}},
      [&] {
        return Find(atClient, NetEventType::Connect) && Find(atServer, NetEventType::Connect);
      },
      std::chrono::seconds(20)));
  constexpr std::uint32_t kCount = 2000;
  for (std::uint32_t n = 0; n < kCount; ++n)
    ASSERT_TRUE(client->Send(*id, Numbered(n, 400), Delivery::Reliable));
  // The disconnect must follow the packets already queued; a immediate one could overtake them.
  // Its value 3 comes out at the server as the event's data.
  client->DisconnectLater(*id, 3);
  client.reset();  // 800 KB in flight: many windows' worth
  ASSERT_TRUE(Pump(
      {{server.get(), &atServer}},
      [&] { return Find(atServer, NetEventType::Disconnect) != nullptr; },
      std::chrono::seconds(30)));
  // The wait above ended on the disconnect, so the packets have to be complete by then: any that
  // came after it would be missing here.
  EXPECT_EQ(NumbersFrom(atServer, *id), Count(kCount));
  EXPECT_EQ(Find(atServer, NetEventType::Disconnect)->event.data, 3u);
}

}  // namespace
}  // namespace qw::engine
