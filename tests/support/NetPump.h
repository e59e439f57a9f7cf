// Drives real ENet hosts on loopback in tests: services them without
// waiting until a condition holds, keeping every event with a copy of its
// packet, and makes a server host on a free port.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/NetHost.h"
#include "tests/support/WaitUntil.h"

namespace qw::test {

struct Seen {
  engine::NetEvent event;
  std::vector<std::uint8_t> packet;
};

// True once `done` holds; false (saying how long it waited) when the time
// is up first.
inline ::testing::AssertionResult Pump(
    std::vector<std::pair<engine::NetHost*, std::vector<Seen>*>> hosts,
    const std::function<bool()>& done, std::chrono::milliseconds limit = kWait) {
  return WaitUntil(done, limit, [&] {
    for (auto& [host, seen] : hosts) {
      engine::NetEvent ev;
      while (host->Service(ev) > 0) seen->push_back({ev, {ev.packet.begin(), ev.packet.end()}});
    }
  });
}

// The nth event of the type, or null.
inline const Seen* Find(const std::vector<Seen>& seen, engine::NetEventType type,
                        std::size_t nth = 0) {
  for (const auto& s : seen)
    if (s.event.type == type && nth-- == 0) return &s;
  return nullptr;
}

// A server host bound to 127.0.0.1 on a free port.
inline std::unique_ptr<engine::NetHost> LoopbackServer(std::size_t peerCount = 4) {
  engine::HostSettings s;
  s.peerCount = peerCount;
  s.bind = true;
  s.bindAddress = "127.0.0.1";
  auto host = engine::CreateEnetHost(s);
  EXPECT_TRUE(host->IsSet()) << host->Error();
  EXPECT_NE(host->Port(), 0);
  return host;
}

}  // namespace qw::test
