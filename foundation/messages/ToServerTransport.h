// The vehicle requests of a player's client, one definition each (see
// Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct BuyTransport {
  static constexpr SvPacket kId = SvPacket::BuyTransport;
  std::int32_t transportID = 0;
  template <class V>
  void Fields(V& v) {
    v(transportID);
  }
};

// The owner locks (true) or unlocks its vehicle.
struct TransportState {
  static constexpr SvPacket kId = SvPacket::TransportState;
  std::int32_t transportID = 0;
  bool locked = false;
  template <class V>
  void Fields(V& v) {
    v(transportID, locked);
  }
};

struct ParkInside {
  static constexpr SvPacket kId = SvPacket::ParkInside;
  std::int32_t transportID = 0;
  template <class V>
  void Fields(V& v) {
    v(transportID);
  }
};

struct ParkOutside {
  static constexpr SvPacket kId = SvPacket::ParkOutside;
  std::int32_t transportID = 0;
  template <class V>
  void Fields(V& v) {
    v(transportID);
  }
};

// The siren of the sender's current mount.
struct SetSiren {
  static constexpr SvPacket kId = SvPacket::SetSiren;
  bool setting = false;
  template <class V>
  void Fields(V& v) {
    v(setting);
  }
};

}  // namespace qw::msg::sv
