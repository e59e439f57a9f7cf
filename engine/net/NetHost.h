// The transport seen by game code: one host (a server bound to a port, or
// an unbound client) with its peers, serviced without waiting once a frame.
// Everything goes through this interface, so tests can put a double in
// place of the ENet host (CreateEnetHost). All traffic is on one transport
// channel; Delivery chooses how a packet travels.
//
// A peer is named by its PeerId, the connection's 32-bit id that both ends
// share. Addresses are dotted IPv4 text without the port.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qw::engine {

using PeerId = std::uint32_t;

enum class Delivery : std::uint8_t {
  Reliable,     // resent until acknowledged, in order
  Unsequenced,  // unreliable, in any order
  Unreliable,   // unreliable, in order, late packets dropped
};

enum class NetEventType : std::uint8_t {
  None,
  Connect,     // data: the connect data the remote end sent
  Receive,     // packet: the bytes, valid until the next Service call
  Disconnect,  // data: the disconnect data the remote end sent
  Timeout,     // the peer went silent, or a connection attempt was never answered
};

struct NetEvent {
  NetEventType type = NetEventType::None;
  PeerId peer = 0;
  std::uint32_t data = 0;
  std::span<const std::uint8_t> packet;
};

// Resends before giving up, and the silence in milliseconds after which a
// peer counts as gone (limit and minimum together, or the maximum alone).
struct PeerTimeout {
  std::uint32_t limit = 0;
  std::uint32_t minimumMs = 0;
  std::uint32_t maximumMs = 0;
};

// How fast unreliable traffic is cut back when the round trip grows.
// threshold has no counterpart in ENet and is not applied.
struct PeerThrottle {
  std::uint32_t intervalMs = 0;
  std::uint32_t acceleration = 0;
  std::uint32_t deceleration = 0;
  std::uint32_t threshold = 0;
};

struct HostSettings {
  std::size_t peerCount = 1;
  // false: a client host on a port of the system's choosing.
  bool bind = false;
  // Local address to bind (dotted IPv4 or a name); empty: every local address.
  std::string bindAddress;
  // 0 with bind: any free port (tests); Port() tells which.
  std::uint16_t port = 0;
  // Larger incoming packets are refused by the transport.
  std::size_t maxPacketSize = 8388608;
  // A connection request is answered at once but holds its slot until the
  // remote end acknowledges the answer, which a forged sender never does.
  // Such a half-open slot is freed after connectTimeoutMs, and one address
  // may hold at most halfOpenPerAddress of them. A bound host has
  // halfOpenSlots more slots than peerCount for them (ENet allows 4095 in
  // all). A request that finds no free slot takes the slot of the oldest
  // half-open one, but only of one older than a round trip
  // (halfOpenMinimumAgeMs), which a real client has answered by then, and
  // only when its /24 holds fewer than halfOpenPerSubnet of them.
  std::uint32_t connectTimeoutMs = 3000;
  std::size_t halfOpenPerAddress = 4;
  std::size_t halfOpenSlots = 3072;
  std::uint32_t halfOpenMinimumAgeMs = 250;
  std::size_t halfOpenPerSubnet = 32;
};

class NetHost {
 public:
  virtual ~NetHost() = default;

  // False when creation failed; Error() says why.
  virtual bool IsSet() const = 0;
  virtual const std::string& Error() const = 0;
  // The bound port (0 for a host that is not set).
  virtual std::uint16_t Port() const = 0;

  // Starts a connection; `data` travels with the request. No value when
  // the host is not set, the name does not resolve or no peer slot is free.
  virtual std::optional<PeerId> Connect(const std::string& hostName, std::uint16_t port,
                                        std::uint32_t data) = 0;
  // Gives the next event without waiting: 1 with an event, 0 when none is
  // left, negative on a failure of the host.
  virtual int Service(NetEvent& event) = 0;
  // Copies the bytes into one packet for the peer; false if it can't be queued.
  virtual bool Send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery delivery) = 0;
  // The same packet to each of the peers: the bytes are copied once and the
  // packet shared. The number of peers it was queued for.
  virtual std::size_t SendToMany(std::span<const PeerId> peers, std::span<const std::uint8_t> bytes,
                                 Delivery delivery) {
    std::size_t queued = 0;
    for (PeerId p : peers) queued += Send(p, bytes, delivery) ? 1 : 0;
    return queued;
  }
  // Ends the connection at once (no event follows here).
  virtual void DisconnectNow(PeerId peer, std::uint32_t data) = 0;
  // Ends it once the packets queued for the peer are sent; a Disconnect
  // event follows.
  virtual void DisconnectLater(PeerId peer, std::uint32_t data) = 0;
  virtual void SetTimeout(PeerId peer, const PeerTimeout& timeout) = 0;
  virtual void SetThrottle(PeerId peer, const PeerThrottle& throttle) = 0;
  // The measured round trip in milliseconds.
  virtual std::uint32_t RoundTripTime(PeerId peer) const = 0;
  // Also answers for the peer of the event just serviced after it left.
  virtual std::string Address(PeerId peer) const = 0;
  virtual bool IsConnected(PeerId peer) const = 0;
  // Sends what is queued now, without servicing.
  virtual void Flush() = 0;
};

// The ENet host. Always returns an object; test IsSet().
std::unique_ptr<NetHost> CreateEnetHost(const HostSettings& settings);

// Resolves a name or dotted IPv4 text to dotted IPv4 text.
std::optional<std::string> ResolveIPv4(const std::string& hostName);

}  // namespace qw::engine
