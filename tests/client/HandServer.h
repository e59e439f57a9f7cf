// A server that is only an ENet host on loopback, written to by hand, for
// tests of the client core.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "tests/support/NetPump.h"

namespace qw::test {

// A server that is only an ENet host, written to by hand.
struct HandServer {
  std::unique_ptr<engine::NetHost> host = test::LoopbackServer(2);
  std::vector<test::Seen> seen;
  std::array<uint8_t, 4096> buffer{};

  void Service() {
    engine::NetEvent ev;
    while (host->Service(ev) > 0) seen.push_back({ev, {ev.packet.begin(), ev.packet.end()}});
  }
  const test::Seen* Connected() const { return test::Find(seen, engine::NetEventType::Connect); }
  std::vector<std::vector<uint8_t>> Received() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& s : seen)
      if (s.event.type == engine::NetEventType::Receive) out.push_back(s.packet);
    return out;
  }
  // Sends what write puts after the id.
  template <class F>
  void Send(ClPacket id, F write) {
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    host->Send(Connected()->event.peer, w.Written(), engine::Delivery::Reliable);
    host->Flush();
  }
  void SendRaw(std::vector<uint8_t> bytes) {
    host->Send(Connected()->event.peer, bytes, engine::Delivery::Reliable);
    host->Flush();
  }
};

}  // namespace qw::test
