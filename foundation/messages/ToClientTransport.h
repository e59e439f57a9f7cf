// The vehicle messages a server sends to players, one definition each
// (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// A vehicle's lock and sale state (an EntityState value).
struct TransportState {
  static constexpr ClPacket kId = ClPacket::TransportState;
  std::int32_t transportID = 0;
  std::uint8_t state = 0;
  template <class V>
  void Fields(V& v) {
    v(transportID, state);
  }
};

// The receiver now owns the vehicle.
struct TransportOwner {
  static constexpr ClPacket kId = ClPacket::TransportOwner;
  std::int32_t transportID = 0;
  template <class V>
  void Fields(V& v) {
    v(transportID);
  }
};

struct Explode {
  static constexpr ClPacket kId = ClPacket::Explode;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

struct SetSiren {
  static constexpr ClPacket kId = ClPacket::SetSiren;
  std::int32_t vehicleID = 0;
  bool setting = false;
  template <class V>
  void Fields(V& v) {
    v(vehicleID, setting);
  }
};

}  // namespace qw::msg::cl
