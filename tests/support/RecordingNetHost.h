// A transport double that records every packet handed to it: the peer, the
// delivery flags and the bytes. Send tests check the exact packets each
// receiver got; nothing leaves the process.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/NetHost.h"

namespace qw::test {

struct SentPacket {
  engine::PeerId peer = 0;
  engine::Delivery delivery = engine::Delivery::Reliable;
  std::vector<uint8_t> bytes;
  bool operator==(const SentPacket&) const = default;
};

class RecordingNetHost final : public engine::NetHost {
 public:
  std::vector<SentPacket> sent;
  // Calls of SendToMany: packets shared by their receivers (each also in sent).
  std::size_t sharedPackets = 0;

  // The packets one peer received, in order.
  std::vector<SentPacket> To(engine::PeerId peer) const {
    std::vector<SentPacket> out;
    for (const auto& p : sent)
      if (p.peer == peer) out.push_back(p);
    return out;
  }
  std::vector<engine::PeerId> Peers() const {
    std::vector<engine::PeerId> out;
    for (const auto& p : sent) out.push_back(p.peer);
    return out;
  }

  bool IsSet() const override { return true; }
  const std::string& Error() const override { return error_; }
  uint16_t Port() const override { return 0; }
  std::optional<engine::PeerId> Connect(const std::string&, uint16_t, uint32_t) override {
    return std::nullopt;
  }
  int Service(engine::NetEvent&) override { return 0; }
  bool Send(engine::PeerId peer, std::span<const uint8_t> bytes,
            engine::Delivery delivery) override {
    sent.push_back({peer, delivery, {bytes.begin(), bytes.end()}});
    return true;
  }
  std::size_t SendToMany(std::span<const engine::PeerId> peers, std::span<const uint8_t> bytes,
                         engine::Delivery delivery) override {
    ++sharedPackets;
    for (engine::PeerId p : peers) sent.push_back({p, delivery, {bytes.begin(), bytes.end()}});
    return peers.size();
  }
  void DisconnectNow(engine::PeerId, uint32_t) override {}
  void DisconnectLater(engine::PeerId, uint32_t) override {}
  void SetTimeout(engine::PeerId, const engine::PeerTimeout&) override {}
  void SetThrottle(engine::PeerId, const engine::PeerThrottle&) override {}
  uint32_t RoundTripTime(engine::PeerId) const override { return 0; }
  std::string Address(engine::PeerId) const override { return "127.0.0.1"; }
  bool IsConnected(engine::PeerId) const override { return true; }
  void Flush() override {}

 private:
  std::string error_;
};

}  // namespace qw::test
