// The NetHost over ENet. Peers are keyed by ENet's per-connection connectID;
// each ENet peer's `data` points at our record of it. ENet reports a time-out
// and a remote disconnect alike, so the host watches every datagram (the
// intercept hook) and calls a disconnect of a peer that has been silent for
// a second a time-out.
//
// ENet answers a connection request at once and keeps the new peer in
// ACKNOWLEDGING_CONNECT until the answer is acknowledged; nothing reaches
// the game before that. A forged request (no round trip needed) is never
// acknowledged, so the host itself bounds such half-open peers: spare slots
// for them, a time-out, a limit per address, and a request that finds every
// slot taken replaces the oldest of them once that one is older than a
// round trip, unless its /24 holds its share already.
#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log/Log.h"
#include "engine/net/NetHost.h"
#include "engine/net/ThreadedHost.h"

namespace qw::engine {
namespace {

// Live peers are heard every half second (ENet's ping) and a remote
// disconnect is heard just before its event, so a disconnect after a second
// of silence (or half the peer's time-out, when shorter) is a time-out.
constexpr enet_uint32 kSilenceOfTimeoutMs = 1000;
// A peer heard within this time still answers, so what it has not yet
// acknowledged is worth waiting for at shutdown.
constexpr enet_uint32 kAnsweringMs = 500;
// How often half-open peers are looked at outside connection requests.
constexpr enet_uint32 kSweepIntervalMs = 100;
// At most one summary of dropped half-open peers in this time.
constexpr enet_uint32 kReportIntervalMs = 10000;

void InitializeEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) Log::Error("[NET] ENet could not be initialised");
  });
}

std::string IpText(const ENetAddress& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return {};
  return text;
}

enet_uint32 PacketFlags(Delivery d) {
  switch (d) {
    case Delivery::Reliable:
      return ENET_PACKET_FLAG_RELIABLE;
    case Delivery::Unsequenced:
      return ENET_PACKET_FLAG_UNSEQUENCED;
    case Delivery::Unreliable:
      break;
  }
  return 0;
}

struct PeerRecord {
  PeerId id = 0;
  ENetPeer* peer = nullptr;
  std::string address;
  enet_uint32 lastHeard = 0;
  enet_uint32 timeoutMinimum = ENET_PEER_TIMEOUT_MINIMUM;
  enet_uint32 timeoutMaximum = ENET_PEER_TIMEOUT_MAXIMUM;

  bool SilentAt(enet_uint32 now) const {
    enet_uint32 shortest = std::min(timeoutMinimum, timeoutMaximum) / 2;
    enet_uint32 threshold = std::max<enet_uint32>(1, std::min(kSilenceOfTimeoutMs, shortest));
    return now - lastHeard >= threshold;  // enet_uint32 ms, wraps like ENet's clock
  }
};

class EnetHost final : public NetHost {
 public:
  explicit EnetHost(const HostSettings& s) {
    InitializeEnet();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = s.port;
    if (s.bind && !s.bindAddress.empty() &&
        enet_address_set_host(&address, s.bindAddress.c_str()) != 0) {
      error_ = "cannot resolve the bind address " + s.bindAddress;
      return;
    }
    errno = 0;
    // One channel: every message travels on channel 0.
    const std::size_t slots =
        s.bind ? std::min<std::size_t>(s.peerCount + s.halfOpenSlots, ENET_PROTOCOL_MAXIMUM_PEER_ID)
               : s.peerCount;
    host_ = enet_host_create(s.bind ? &address : nullptr, std::max(slots, s.peerCount), 1, 0, 0);
    if (host_ == nullptr) {
      error_ = errno != 0 ? std::strerror(errno) : "ENet could not create the host";
      return;
    }
    // ENet seeds its connection ids from the host's address and the clock's
    // second. Clients started from one program image (forked, or making the
    // same allocations) in the same second would offer the same id, and a
    // server refuses an id that is in use.
    host_->randomSeed = std::random_device{}();
    host_->maximumPacketSize = s.maxPacketSize;
    host_->intercept = &EnetHost::Intercept;
    connectTimeoutMs_ = std::max<enet_uint32>(1, s.connectTimeoutMs);
    halfOpenPerAddress_ = std::max<std::size_t>(1, s.halfOpenPerAddress);
    halfOpenPerSubnet_ = std::max<std::size_t>(1, s.halfOpenPerSubnet);
    halfOpenMinimumAgeMs_ = s.halfOpenMinimumAgeMs;
    halfOpenSince_.assign(host_->peerCount, 0);
    Sweep();
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) == 0) port_ = bound.port;
  }

  ~EnetHost() override {
    ReleasePacket();
    if (host_ != nullptr) {
      for (std::size_t i = 0; i < host_->peerCount; ++i) host_->peers[i].data = nullptr;
      enet_host_destroy(host_);
    }
  }

  bool IsSet() const override { return host_ != nullptr; }
  int Socket() const { return host_ != nullptr ? static_cast<int>(host_->socket) : -1; }
  const std::string& Error() const override { return error_; }
  std::uint16_t Port() const override { return port_; }

  std::optional<PeerId> Connect(const std::string& hostName, std::uint16_t port,
                                std::uint32_t data) override {
    if (host_ == nullptr) return std::nullopt;
    ENetAddress address{};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) return std::nullopt;
    address.port = port;
    ENetPeer* p = enet_host_connect(host_, &address, 1, data);
    if (p == nullptr) return std::nullopt;
    if (peers_.contains(p->connectID)) {  // practically never: ids are per host
      enet_peer_reset(p);
      return std::nullopt;
    }
    PeerRecord& r = Track(p);
    r.lastHeard = enet_time_get();
    return r.id;
  }

  int Service(NetEvent& out) override {
    ReleasePacket();
    departed_.reset();
    out = NetEvent{};
    if (host_ == nullptr) return -1;
    for (;;) {
      ENetEvent ev{};
      servicing_ = this;
      int r = enet_host_service(host_, &ev, 0);
      servicing_ = nullptr;
      if (host_->serviceTime - lastSweep_ >= kSweepIntervalMs) Sweep();
      if (r <= 0) return r;
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          if (ev.peer->data == nullptr) {
            auto it = peers_.find(ev.peer->connectID);
            if (it != peers_.end()) {
              // A second connection may not take over a live peer's id.
              Log::Warn("[NET] Refused a connection from {0}: peer id {1} is in use",
                        IpText(ev.peer->address), ev.peer->connectID);
              enet_peer_disconnect_now(ev.peer, 0);
              continue;
            }
            Track(ev.peer);
          }
          // No longer half-open.
          if (endpoints_.contains(Endpoint(ev.peer->address))) Count(ev.peer->address, -1);
          auto* rec = static_cast<PeerRecord*>(ev.peer->data);
          rec->lastHeard = host_->serviceTime;
          out.type = NetEventType::Connect;
          out.peer = rec->id;
          out.data = ev.data;
          return 1;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          auto* rec = static_cast<PeerRecord*>(ev.peer->data);
          if (rec == nullptr) {
            enet_packet_destroy(ev.packet);
            continue;
          }
          packet_ = ev.packet;
          out.type = NetEventType::Receive;
          out.peer = rec->id;
          out.packet = {packet_->data, packet_->dataLength};
          return 1;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          auto* rec = static_cast<PeerRecord*>(ev.peer->data);
          if (rec == nullptr) continue;
          bool silent = rec->SilentAt(host_->serviceTime);
          out.type = silent ? NetEventType::Timeout : NetEventType::Disconnect;
          out.peer = rec->id;
          out.data = silent ? 0 : ev.data;
          Forget(ev.peer, /*keepForEvent=*/true);
          return 1;
        }
        case ENET_EVENT_TYPE_NONE:
          return 0;
      }
    }
  }

  bool Send(PeerId id, std::span<const std::uint8_t> bytes, Delivery delivery) override {
    ENetPeer* p = Find(id);
    if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(delivery));
    if (packet == nullptr) return false;
    if (enet_peer_send(p, 0, packet) < 0) {
      if (packet->referenceCount == 0) enet_packet_destroy(packet);
      return false;
    }
    return true;
  }

  std::size_t SendToMany(std::span<const PeerId> ids, std::span<const std::uint8_t> bytes,
                         Delivery delivery) override {
    ENetPacket* packet = nullptr;
    std::size_t queued = 0;
    for (PeerId id : ids) {
      ENetPeer* p = Find(id);
      if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) continue;
      if (packet == nullptr) {
        packet = enet_packet_create(bytes.data(), bytes.size(), PacketFlags(delivery));
        if (packet == nullptr) return queued;
      }
      // Each queued send holds a reference; ENet frees the packet after the last.
      if (enet_peer_send(p, 0, packet) == 0) ++queued;
    }
    if (packet != nullptr && packet->referenceCount == 0) enet_packet_destroy(packet);
    return queued;
  }

  void DisconnectNow(PeerId id, std::uint32_t data) override {
    ENetPeer* p = Find(id);
    if (p == nullptr) return;
    Forget(p, /*keepForEvent=*/false);
    enet_peer_disconnect_now(p, data);
  }

  void DisconnectLater(PeerId id, std::uint32_t data) override {
    if (ENetPeer* p = Find(id)) enet_peer_disconnect_later(p, data);
  }

  void SetTimeout(PeerId id, const PeerTimeout& t) override {
    auto it = peers_.find(id);
    if (it == peers_.end()) return;
    enet_peer_timeout(it->second->peer, t.limit, t.minimumMs, t.maximumMs);
    // ENet takes 0 as its default.
    it->second->timeoutMinimum =
        t.minimumMs != 0 ? t.minimumMs : enet_uint32{ENET_PEER_TIMEOUT_MINIMUM};
    it->second->timeoutMaximum =
        t.maximumMs != 0 ? t.maximumMs : enet_uint32{ENET_PEER_TIMEOUT_MAXIMUM};
  }

  void SetThrottle(PeerId id, const PeerThrottle& t) override {
    if (ENetPeer* p = Find(id))
      enet_peer_throttle_configure(p, t.intervalMs, t.acceleration, t.deceleration);
  }

  std::uint32_t RoundTripTime(PeerId id) const override {
    ENetPeer* p = Find(id);
    return p != nullptr ? p->roundTripTime : 0;
  }

  std::string Address(PeerId id) const override {
    auto it = peers_.find(id);
    if (it != peers_.end()) return it->second->address;
    if (departed_ && departed_->id == id) return departed_->address;
    return {};
  }

  bool IsConnected(PeerId id) const override {
    ENetPeer* p = Find(id);
    return p != nullptr && p->state == ENET_PEER_STATE_CONNECTED;
  }

  void Flush() override {
    if (host_ != nullptr) enet_host_flush(host_);
  }

  bool Settled() const {
    if (host_ == nullptr) return true;
    const enet_uint32 now = enet_time_get();
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      const ENetPeer& p = host_->peers[i];
      if (p.state != ENET_PEER_STATE_CONNECTED && p.state != ENET_PEER_STATE_DISCONNECT_LATER &&
          p.state != ENET_PEER_STATE_DISCONNECTING)
        continue;
      const bool pending =
          !enet_list_empty(&p.outgoingCommands) || !enet_list_empty(&p.sentReliableCommands);
      if (pending && now - p.lastReceiveTime < kAnsweringMs) return false;
    }
    return true;
  }

 private:
  // Stamps the peer a datagram comes from, then lets ENet handle it; a
  // connection request may first free a slot for itself, or be dropped.
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    if (host->receivedDataLength < 2) return 0;
    enet_uint16 header =
        static_cast<enet_uint16>(host->receivedData[0] << 8 | host->receivedData[1]);
    enet_uint16 index =
        header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (index == ENET_PROTOCOL_MAXIMUM_PEER_ID) {
      // No peer yet: only a request to connect, its first command.
      const std::size_t at = header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
      if (servicing_ == nullptr || servicing_->host_ != host || host->receivedDataLength <= at ||
          (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 ||
          (host->receivedData[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
        return 0;
      return servicing_->Admit(host->receivedAddress) ? 0 : 1;
    }
    if (index >= host->peerCount) return 0;
    ENetPeer& peer = host->peers[index];
    auto* rec = static_cast<PeerRecord*>(peer.data);
    if (rec != nullptr && peer.address.host == host->receivedAddress.host &&
        peer.address.port == host->receivedAddress.port)
      rec->lastHeard = host->serviceTime;
    return 0;
  }

  // Every kSweepIntervalMs: frees half-open peers that waited too long and
  // counts the rest (per address, per /24, oldest first) for the requests
  // that come until the next sweep, which keep the counts up to date; a
  // request must cost little, since a flood brings thousands a second.
  void Sweep() {
    const enet_uint32 now = host_->serviceTime;
    lastSweep_ = now;
    free_ = 0;
    perAddress_.clear();
    perSubnet_.clear();
    endpoints_.clear();
    byAge_.clear();
    ageCursor_ = 0;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer& p = host_->peers[i];
      if (p.state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || p.data != nullptr) {
        halfOpenSince_[i] = 0;
        free_ += p.state == ENET_PEER_STATE_DISCONNECTED;
        continue;
      }
      enet_uint32& since = halfOpenSince_[i];
      if (since == 0) since = now != 0 ? now : 1;  // 0 marks a slot that is not half-open
      if (now - since >= connectTimeoutMs_) {      // ENet's clock wraps; so does this
        Drop(p);
        ++free_;
        continue;
      }
      Count(p.address, +1);
      byAge_.push_back({i, since});
    }
    std::sort(byAge_.begin(), byAge_.end(),
              [now](const Aged& x, const Aged& y) { return now - x.since > now - y.since; });
    Report(now);
  }

  static enet_uint32 SubnetOf(enet_uint32 host) { return host & ENET_HOST_TO_NET_32(0xFFFFFF00u); }
  static std::uint64_t Endpoint(const ENetAddress& a) {
    return std::uint64_t{a.host} << 16 | a.port;
  }

  void Count(const ENetAddress& a, int by) {
    perAddress_[a.host] += by;
    perSubnet_[SubnetOf(a.host)] += by;
    if (by > 0)
      endpoints_.insert(Endpoint(a));
    else
      endpoints_.erase(Endpoint(a));
  }

  // For a connection request from `from`: false when that address holds
  // its share of half-open peers already; otherwise, when no slot is free,
  // the oldest half-open peer gives up its slot if it waited longer than a
  // round trip and the request's /24 holds less than its share, and the
  // request is dropped if not (a real client asks again).
  bool Admit(const ENetAddress& from) {
    const enet_uint32 now = host_->serviceTime;
    if (now - lastSweep_ >= kSweepIntervalMs) Sweep();
    // A request repeated: ENet knows its peer already.
    if (endpoints_.contains(Endpoint(from))) return true;
    auto there = perAddress_.find(from.host);
    if (there != perAddress_.end() && there->second >= static_cast<int>(halfOpenPerAddress_)) {
      ++dropped_;
      Report(now);
      return false;
    }
    if (free_ == 0) {
      // The oldest that is still half-open as counted.
      while (ageCursor_ < byAge_.size()) {
        const Aged& a = byAge_[ageCursor_];
        const ENetPeer& p = host_->peers[a.index];
        if (halfOpenSince_[a.index] == a.since &&
            p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && p.data == nullptr)
          break;
        ++ageCursor_;
      }
      auto subnet = perSubnet_.find(SubnetOf(from.host));
      const bool subnetFull =
          subnet != perSubnet_.end() && subnet->second >= static_cast<int>(halfOpenPerSubnet_);
      if (ageCursor_ == byAge_.size()) {
        // No half-open peer: every slot is a connection; ENet drops it.
        return true;
      }
      const Aged oldest = byAge_[ageCursor_];
      if (now - oldest.since < halfOpenMinimumAgeMs_ || subnetFull) {
        ++dropped_;
        Report(now);
        return false;
      }
      ++ageCursor_;
      ENetPeer& p = host_->peers[oldest.index];
      Count(p.address, -1);
      Drop(p);
      ++free_;
    }
    --free_;
    Count(from, +1);
    return true;
  }

  void Drop(ENetPeer& p) {
    halfOpenSince_[&p - host_->peers] = 0;
    enet_peer_reset(&p);
    ++dropped_;
  }

  void Report(enet_uint32 now) {
    if (dropped_ == 0 || (reported_ && now - lastReport_ < kReportIntervalMs)) return;
    Log::Warn("[NET] Connection requests never completed: {0} dropped", dropped_);
    dropped_ = 0;
    lastReport_ = now;
    reported_ = true;
  }

  PeerRecord& Track(ENetPeer* p) {
    auto rec = std::make_unique<PeerRecord>();
    rec->id = p->connectID;
    rec->peer = p;
    rec->address = IpText(p->address);
    p->data = rec.get();
    PeerRecord& r = *rec;
    peers_[r.id] = std::move(rec);
    return r;
  }

  void Forget(ENetPeer* p, bool keepForEvent) {
    auto* rec = static_cast<PeerRecord*>(p->data);
    p->data = nullptr;
    if (rec == nullptr) return;
    auto it = peers_.find(rec->id);
    if (it == peers_.end()) return;
    if (keepForEvent) departed_ = std::move(it->second);
    peers_.erase(it);
  }

  ENetPeer* Find(PeerId id) const {
    auto it = peers_.find(id);
    return it != peers_.end() ? it->second->peer : nullptr;
  }

  void ReleasePacket() {
    if (packet_ != nullptr) enet_packet_destroy(packet_);
    packet_ = nullptr;
  }

  ENetHost* host_ = nullptr;
  std::string error_;
  std::uint16_t port_ = 0;
  std::unordered_map<PeerId, std::unique_ptr<PeerRecord>> peers_;
  std::unique_ptr<PeerRecord> departed_;  // the peer of the last disconnect event
  ENetPacket* packet_ = nullptr;          // the last received packet

  // Half-open peers: when each slot was first seen so (0: it is not).
  std::vector<enet_uint32> halfOpenSince_;
  // As the last sweep counted them, kept up to date by each request since.
  struct Aged {
    std::size_t index;
    enet_uint32 since;
  };
  std::size_t free_ = 0;
  std::unordered_map<enet_uint32, int> perAddress_, perSubnet_;
  std::unordered_set<std::uint64_t> endpoints_;
  std::vector<Aged> byAge_;  // oldest first
  std::size_t ageCursor_ = 0;
  enet_uint32 connectTimeoutMs_ = 0;
  std::size_t halfOpenPerAddress_ = 0;
  std::size_t halfOpenPerSubnet_ = 0;
  enet_uint32 halfOpenMinimumAgeMs_ = 0;
  enet_uint32 lastSweep_ = 0;
  std::size_t dropped_ = 0;  // since the last report
  enet_uint32 lastReport_ = 0;
  bool reported_ = false;
  // The host inside enet_host_service, for the intercept hook.
  static thread_local EnetHost* servicing_;
};

thread_local EnetHost* EnetHost::servicing_ = nullptr;

}  // namespace

std::unique_ptr<NetHost> CreateEnetHost(const HostSettings& settings) {
  return std::make_unique<EnetHost>(settings);
}

int EnetHostSocket(const NetHost& enetHost) {
  return static_cast<const EnetHost&>(enetHost).Socket();
}

bool EnetHostSettled(const NetHost& enetHost) {
  return static_cast<const EnetHost&>(enetHost).Settled();
}

std::optional<std::string> ResolveIPv4(const std::string& hostName) {
  InitializeEnet();
  ENetAddress address{};
  if (hostName.empty() || enet_address_set_host(&address, hostName.c_str()) != 0)
    return std::nullopt;
  return IpText(address);
}

}  // namespace qw::engine
