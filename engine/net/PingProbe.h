// A round-trip probe to a game server that needs no privileges: ICMP echo
// would need a raw socket, so the probe sends the transport's own
// connection request as one UDP datagram to the server's port and times the
// first datagram that comes back from that address. It never acknowledges
// the answer, so the server sees no connection (its half-open request is
// reset after its connect time-out). Polled once a frame; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qw::engine {

class PingProbe {
 public:
  virtual ~PingProbe() = default;
  // True once an answer came (or the probe could not be sent).
  virtual bool isDone() = 0;
  // The round trip in milliseconds once done; -1 while not, or when it
  // could not be sent.
  virtual int time() = 0;
};

// A probe to ip:port (IPv4 dotted text); a probe that cannot be sent is
// done at once with time -1.
std::unique_ptr<PingProbe> StartPingProbe(const std::string& ip, uint16_t port);

}  // namespace qw::engine
