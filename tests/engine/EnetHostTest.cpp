#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/net/NetHost.h"
#include "tests/support/NetPump.h"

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

}  // namespace
}  // namespace qw::engine
