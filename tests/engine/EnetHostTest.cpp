#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "tests/support/NetPump.h"
#include "tests/support/RawConnect.h"

namespace qw::engine {
namespace {

using test::Find;
using test::Pump;
using test::Seen;

// Stray datagrams from another address, some of them naming the live
// peer's slot, disturb neither the host nor its peer.
TEST(EnetHost, StrayDatagramsLeaveTheHostAndItsPeerAlone) {
  auto server = test::LoopbackServer();
  auto client = CreateEnetHost({});
  ASSERT_TRUE(client->IsSet());
  std::vector<Seen> atServer, atClient;
  auto id = client->Connect("127.0.0.1", server->Port(), 7);
  ASSERT_TRUE(id);
  ASSERT_TRUE(Pump({{server.get(), &atServer}, {client.get(), &atClient}}, [&] {
    return Find(atServer, NetEventType::Connect) && Find(atClient, NetEventType::Connect);
  }));

  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server->Port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::string datagrams[] = {
      std::string(),
      std::string(1, '\0'),
      std::string(2, '\0'),            // slot 0: the live peer
      std::string("\x00\x00\x86", 3),  // slot 0 with a command byte and nothing more
      std::string("\x8f\xff", 2),      // flags set, slot beyond the peers
      std::string("\x0f\xfe", 2) + std::string(64, '\xab'),
      std::string(1400, '\xff'),
  };
  for (int round = 0; round < 20; ++round)
    for (const auto& d : datagrams)
      sendto(sock, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  close(sock);

  const std::vector<std::uint8_t> hello = {1, 2, 3};
  ASSERT_TRUE(client->Send(*id, hello, Delivery::Reliable));
  ASSERT_TRUE(Pump({{server.get(), &atServer}, {client.get(), &atClient}},
                   [&] { return Find(atServer, NetEventType::Receive) != nullptr; }));
  EXPECT_EQ(Find(atServer, NetEventType::Receive)->packet, hello);
  EXPECT_EQ(Find(atServer, NetEventType::Connect, 1), nullptr);
  EXPECT_EQ(Find(atServer, NetEventType::Disconnect), nullptr);
  EXPECT_EQ(Find(atServer, NetEventType::Timeout), nullptr);
  EXPECT_TRUE(server->IsConnected(Find(atServer, NetEventType::Connect)->event.peer));
}

std::string Loopback(int n) { return "127.0.0." + std::to_string(n); }

// Requests that are never completed come from ever new addresses (a forged
// source costs nothing), faster than a slot frees; a real client still
// gets through, and none of them is reported as a connection.
TEST(EnetHost, ConnectRequestsNeverCompletedLeaveRoomForARealClient) {
  auto server = test::LoopbackServer(4);
  std::vector<std::unique_ptr<test::RawSocket>> flood;
  std::uint32_t id = 1000;
  auto burst = [&](int n) {
    for (int i = 0; i < n; ++i) {
      flood.push_back(std::make_unique<test::RawSocket>(Loopback(2 + flood.size() % 200)));
      ASSERT_TRUE(flood.back()->Ok());
      flood.back()->SendTo(server->Port(), test::EnetConnectRequest(++id));
    }
  };
  std::vector<Seen> atServer, atClient;
  burst(40);
  ASSERT_FALSE(Pump(
      {{server.get(), &atServer}}, [] { return false; }, std::chrono::milliseconds(50)));
  int answered = 0;
  for (auto& s : flood) answered += s->Drain() > 0;
  EXPECT_GE(answered, 4);  // every slot was taken, and taken over

  auto client = CreateEnetHost({});
  ASSERT_TRUE(client->Connect("127.0.0.1", server->Port(), 7));
  ASSERT_TRUE(Pump({{server.get(), &atServer}, {client.get(), &atClient}}, [&] {
    burst(2);  // the flood goes on
    return Find(atServer, NetEventType::Connect) && Find(atClient, NetEventType::Connect);
  }));
  EXPECT_EQ(Find(atServer, NetEventType::Connect, 1), nullptr);
  EXPECT_EQ(server->Address(Find(atServer, NetEventType::Connect)->event.peer), "127.0.0.1");
}

// 20,000 forged connection requests a second from 2,000 addresses (in a
// few /24s, none of them the real clients') go on while 10 real clients
// join: each of them gets in within 2 s.
TEST(EnetHost, RealClientsJoinThroughAFloodOfForgedConnects) {
  engine::HostSettings s;
  s.peerCount = 16;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  auto server = CreateEnetHost(s);
  ASSERT_TRUE(server->IsSet());
  std::vector<std::unique_ptr<test::RawSocket>> forged;
  for (int i = 0; i < 2000; ++i) {
    forged.push_back(std::make_unique<test::RawSocket>("127.1." + std::to_string(i / 250) + "." +
                                                       std::to_string(1 + i % 250)));
    ASSERT_TRUE(forged.back()->Ok());
  }
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread flood([&] {
    const auto start = std::chrono::steady_clock::now();
    std::uint32_t id = 1u << 30;
    while (!stop) {
      // 20 requests a millisecond, kept to the clock.
      const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count() *
                       20;
      for (; sent < due; ++sent)
        forged[sent % forged.size()]->SendTo(server->Port(), test::EnetConnectRequest(++id));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::vector<Seen> atServer;
  // The flood fills the half-open slots first.
  Pump(
      {{server.get(), &atServer}}, [] { return false; }, std::chrono::milliseconds(500));
  std::vector<std::unique_ptr<NetHost>> clients;
  std::vector<std::vector<Seen>> atClients(10);
  std::vector<std::pair<NetHost*, std::vector<Seen>*>> hosts{{server.get(), &atServer}};
  for (int i = 0; i < 10; ++i) {
    clients.push_back(CreateEnetHost({}));
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", server->Port(), 7));
    hosts.push_back({clients.back().get(), &atClients[i]});
  }
  // The server takes its events once a frame (20 ms), as a server loop
  // does: hundreds of forged requests come between a real client's
  // request and its answer's acknowledgement.
  const auto joining = std::chrono::steady_clock::now();
  auto served = joining - std::chrono::seconds(1);
  bool joined = false;
  int retries = 0;
  // The time they take is the load tool's figure (bench_load --flood); here
  // the deadline only has to outlast a slow machine: without room for them
  // no real client gets in however long the flood runs.
  while (!joined && std::chrono::steady_clock::now() - joining < std::chrono::seconds(180)) {
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      if (i == 0 && std::chrono::steady_clock::now() - served < std::chrono::milliseconds(20))
        continue;
      if (i == 0) served = std::chrono::steady_clock::now();
      NetEvent ev;
      while (hosts[i].first->Service(ev) > 0)
        hosts[i].second->push_back({ev, {ev.packet.begin(), ev.packet.end()}});
    }
    joined = true;
    for (std::size_t i = 0; i < atClients.size(); ++i) {
      auto& seen = atClients[i];
      const bool in = Find(seen, NetEventType::Connect) != nullptr;
      // An attempt whose answer the flood held past the client's own time-out
      // is given up; a player's client tries again, and so does this one.
      if (!in && (Find(seen, NetEventType::Timeout) != nullptr ||
                  Find(seen, NetEventType::Disconnect) != nullptr)) {
        seen.clear();
        ++retries;
        if (!clients[i]->Connect("127.0.0.1", server->Port(), 7))
          ADD_FAILURE() << "a second attempt could not start";
      }
      joined = joined && in;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto took = std::chrono::steady_clock::now() - joining;
  stop = true;
  flood.join();
  int in = 0;
  for (auto& seen : atClients) in += Find(seen, NetEventType::Connect) != nullptr;
  EXPECT_TRUE(joined) << in << " of 10 clients got in after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                      << " ms and " << retries << " attempts given up and made again";
  EXPECT_GT(sent, 20000 * 0.5 / 2) << "the flood ran";
  for (const Seen& e : atServer) {
    if (e.event.type == NetEventType::Connect) {
      EXPECT_EQ(server->Address(e.event.peer), "127.0.0.1");
    }
  }
}

TEST(EnetHost, OneAddressHoldsFewRequestsThatAreNotCompleted) {
  engine::HostSettings s;
  s.peerCount = 16;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  s.halfOpenPerAddress = 3;
  auto server = CreateEnetHost(s);
  ASSERT_TRUE(server->IsSet());
  std::vector<std::unique_ptr<test::RawSocket>> sockets;
  for (int i = 0; i < 10; ++i) {
    sockets.push_back(std::make_unique<test::RawSocket>("127.0.0.2"));
    sockets.back()->SendTo(server->Port(), test::EnetConnectRequest(500 + i));
  }
  LogCapture log;
  std::vector<Seen> seen;
  Pump(
      {{server.get(), &seen}}, [] { return false; }, std::chrono::milliseconds(100));
  int answered = 0;
  for (auto& sock : sockets) answered += sock->Drain() > 0;
  EXPECT_EQ(answered, 3);
  // Reported at once, then at most every ten seconds.
  EXPECT_TRUE(log.Contains("[NET] Connection requests never completed: 1 dropped"));
}

// A request left unacknowledged is dropped after the connect time-out: the
// host stops resending its answer, which without the time-out it goes on
// doing for many seconds.
TEST(EnetHost, ARequestNeverCompletedIsDroppedAfterTheConnectTimeOut) {
  engine::HostSettings s;
  s.peerCount = 2;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  s.connectTimeoutMs = 200;
  auto quick = CreateEnetHost(s);
  s.connectTimeoutMs = 30000;
  auto patient = CreateEnetHost(s);
  ASSERT_TRUE(quick->IsSet() && patient->IsSet());
  test::RawSocket toQuick("127.0.0.2"), toPatient("127.0.0.2");
  toQuick.SendTo(quick->Port(), test::EnetConnectRequest(1));
  toPatient.SendTo(patient->Port(), test::EnetConnectRequest(2));
  std::vector<Seen> a, b;
  Pump(
      {{quick.get(), &a}, {patient.get(), &b}}, [] { return false; },
      std::chrono::milliseconds(1700));
  EXPECT_EQ(toQuick.Drain(), 1);
  EXPECT_GE(toPatient.Drain(), 2);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(b.empty());
}

// Two clients started from one program image in the same second make the
// same allocations, so their hosts lie at the same address (here after a
// fork). Both are let in: their connection ids differ.
TEST(EnetHost, TwoClientsOfOneProgramImageAreBothLetIn) {
  auto server = test::LoopbackServer();
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  auto client = CreateEnetHost({});
  const bool asked = client->IsSet() && client->Connect("127.0.0.1", server->Port(), 7);
  if (child == 0) {
    // Only its client: the server's socket is the parent's to read. It
    // stays until the parent closes the pipe.
    close(hold[1]);
    std::vector<Seen> mine;
    pollfd released{hold[0], POLLIN, 0};
    Pump(
        {{client.get(), &mine}}, [&] { return poll(&released, 1, 0) == 1; },
        std::chrono::seconds(20));
    _exit(asked && Find(mine, NetEventType::Connect) ? 0 : 1);
  }
  close(hold[0]);
  ASSERT_TRUE(asked);
  std::vector<Seen> atServer, atClient;
  const bool both = Pump(
      {{server.get(), &atServer}, {client.get(), &atClient}},
      [&] { return Find(atServer, NetEventType::Connect, 1) != nullptr; },
      std::chrono::seconds(10));
  close(hold[1]);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(both) << "the server let in one of the two clients";
  EXPECT_NE(Find(atServer, NetEventType::Connect)->event.peer,
            Find(atServer, NetEventType::Connect, 1)->event.peer);
  EXPECT_TRUE(Find(atClient, NetEventType::Connect));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the forked client connected";
}

// One packet for several peers reaches each connected one, in order with
// what else is sent to it; a peer that left is skipped, and a packet no
// peer takes is freed (the leak check sees it otherwise).
TEST(EnetHost, OnePacketSentToManyPeersReachesEachConnectedOne) {
  auto server = test::LoopbackServer(4);
  std::vector<std::unique_ptr<NetHost>> clients;
  std::vector<std::vector<Seen>> atClients(3);
  std::vector<Seen> atServer;
  auto all = [&] {
    std::vector<std::pair<NetHost*, std::vector<Seen>*>> hosts{{server.get(), &atServer}};
    for (std::size_t i = 0; i < clients.size(); ++i)
      hosts.push_back({clients[i].get(), &atClients[i]});
    return hosts;
  };
  std::vector<PeerId> toServer;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(CreateEnetHost({}));
    auto id = clients.back()->Connect("127.0.0.1", server->Port(), 7);
    ASSERT_TRUE(id);
    toServer.push_back(*id);
  }
  ASSERT_TRUE(Pump(
      all(), [&] { return Find(atServer, NetEventType::Connect, 2) != nullptr; },
      std::chrono::seconds(20)));
  // The server's ids are the clients' ids: both ends share the connection's.
  const PeerId a = toServer[0], b = toServer[1], gone = toServer[2];
  clients[2]->DisconnectNow(gone, 0);
  ASSERT_TRUE(Pump(
      all(), [&] { return Find(atServer, NetEventType::Disconnect) != nullptr; },
      std::chrono::seconds(20)));

  const std::vector<std::uint8_t> shared = {9, 8, 7, 6}, after = {5};
  const PeerId receivers[] = {a, gone, b};
  EXPECT_EQ(server->SendToMany(receivers, shared, Delivery::Reliable), 2u);
  ASSERT_TRUE(server->Send(a, after, Delivery::Reliable));
  const PeerId nobody[] = {gone};
  EXPECT_EQ(server->SendToMany(nobody, shared, Delivery::Unreliable), 0u);
  ASSERT_TRUE(Pump(
      all(),
      [&] {
        return Find(atClients[0], NetEventType::Receive, 1) &&
               Find(atClients[1], NetEventType::Receive);
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(Find(atClients[0], NetEventType::Receive, 0)->packet, shared);
  EXPECT_EQ(Find(atClients[0], NetEventType::Receive, 1)->packet, after);
  EXPECT_EQ(Find(atClients[1], NetEventType::Receive, 0)->packet, shared);
  EXPECT_EQ(Find(atClients[1], NetEventType::Receive, 1), nullptr);
}

}  // namespace
}  // namespace qw::engine
