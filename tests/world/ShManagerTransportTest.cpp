/*
 * Tests how the manager opens network hosts and connects them, using real hosts on the loopback
 * address. A free port is found first, then hosts are started on it and serviced by hand in a
 * polling loop, as no frame loop runs here. One test follows a connection from handshake to
 * teardown, the other walks through the failures and their log lines.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "foundation/Util.h"
#include "tests/support/WaitUntil.h"
#include "tests/world/WorldFakes.h"

namespace qw::test {
namespace {

// A port that was free a moment ago on the loopback address.
uint16_t FreePort() {
  // No port is named, so the one the bound probe reports is used. The probe goes out of scope on
  // return, which releases the port for the caller; 0 tells that binding failed.
  engine::HostSettings s;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  auto probe = engine::CreateEnetHost(s);
  return probe->IsSet() ? probe->Port() : 0;
}

// Services both hosts until pred holds, at most test::kWait.
template <class Pred>
bool Pump(engine::NetHost& a, engine::NetHost& b, Pred pred) {
  // Both ends need servicing because a handshake takes packets from each. Every waiting event goes
  // to pred with its host, so pred can gather facts over several calls. Pumping stops at the first
  // true, and later events stay queued.
  engine::NetEvent e;
  return test::WaitUntil([&] {
    for (engine::NetHost* h : {&a, &b})
      while (h->Service(e) > 0)
        if (pred(h, e)) return true;
    return false;
  });
}

// A started world with just the manager, without the fake server and client.
struct TransportWorld : WorldScene {
  ShManager* shm;
  TransportWorld() {
    Start();
    shm = scene.CreateObject("Managers")->AddComponent<ShManager>();
  }
};

TEST(ShManagerTransport, ConnectCarriesTheVersionHash) {
  TransportWorld w;
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  auto server = ShManager::StartHost(4, port, "127.0.0.1");
  ASSERT_TRUE(server->IsSet());
  EXPECT_EQ(server->Port(), port);
  w.shm->host =
      ShManager::StartHost(1, 0, "ignored.example");  // port 0: unbound, the name is ignored
  ASSERT_TRUE(w.shm->host->IsSet());
  // Success only means that the attempt has begun. The peer is set already, while the handshake is
  // finished by the pumping below.
  ASSERT_TRUE(w.shm->Connect(w.shm->host.get(), "127.0.0.1", port, w.shm->connection));
  ASSERT_TRUE(w.shm->connection);

  uint32_t connectData = 0;
  engine::PeerId serverSide = 0;
  bool clientConnected = false;
  // The two connect events may come in either order, so each side is noted as it arrives and the
  // wait ends when both are in. A serverSide of 0 stands for not seen yet.
  ASSERT_TRUE(Pump(*server, *w.shm->host, [&](engine::NetHost* h, const engine::NetEvent& e) {
    if (e.type != engine::NetEventType::Connect) return false;
    if (h == server.get()) {
      connectData = e.data;
      serverSide = e.peer;
      ShManager::ConfigurePeer(*server, e.peer);
    } else {
      clientConnected = true;
      ShManager::ConfigurePeer(*h, e.peer);
    }
    return serverSide != 0 && clientConnected;
  }));
  // The client's version string, reduced to a number, travels as the connect data, which lets a
  // server recognise a differing version. The cast matches the event's unsigned field.
  EXPECT_EQ(connectData, static_cast<uint32_t>(Util::GetPrefabIndex(w.shm->Version())));
  EXPECT_EQ(server->Address(serverSide), "127.0.0.1");

  // Teardown disconnects a connected client at once, with data 0.
  w.scene.DestroyImmediate(w.shm->gameObject());
  engine::NetEvent e;
  // Any value but the expected 0 would do: it keeps "no disconnect yet" apart from a disconnect
  // that carries 0.
  uint32_t disconnectData = 99;
  EXPECT_TRUE(test::WaitUntil([&] {
    while (server->Service(e) > 0)
      if (e.type == engine::NetEventType::Disconnect) disconnectData = e.data;
    return disconnectData != 99;
  }));
  EXPECT_EQ(disconnectData, 0u);
}

TEST(ShManagerTransport, FailuresAreLoggedAndLeaveThePeerCleared) {
  TransportWorld w;
  engine::LogCapture log;
  const uint16_t port = FreePort();
  auto first = ShManager::StartHost(2, port, "127.0.0.1");
  ASSERT_TRUE(first->IsSet());
  // The first host must still be alive here, since it is what holds the port.
  auto clash = ShManager::StartHost(2, port, "127.0.0.1");  // the port is taken
  EXPECT_FALSE(clash->IsSet());
  EXPECT_TRUE(log.Contains("[MGR] Failed creating host: "));
  EXPECT_TRUE(log.Contains("[MGR] Host not set"));

  // Preset to a value so that the failed call can be seen to clear it; the null host below gets
  // the same treatment.
  std::optional<engine::PeerId> peer = 7;
  EXPECT_FALSE(w.shm->Connect(clash.get(), "127.0.0.1", port, peer));
  EXPECT_FALSE(peer);
  peer = 7;
  EXPECT_FALSE(w.shm->Connect(nullptr, "127.0.0.1", port, peer));
  EXPECT_FALSE(peer);
  EXPECT_TRUE(log.Contains("[MGR] Connection error"));

  // A manager whose client never connected only cleans up its host.
  w.shm->host = ShManager::StartHost(1, 0, "");
  w.scene.DestroyImmediate(w.shm->gameObject());
  EXPECT_EQ(ShManager::Current(), nullptr);
}

}  // namespace
}  // namespace qw::test
