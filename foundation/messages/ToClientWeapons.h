// The gun and explosive messages a server sends to players, one
// definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// A player starts reloading its held gun (one cartridge of an incremental reload).
struct Reload {
  static constexpr ClPacket kId = ClPacket::Reload;
  std::int32_t playerID = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
  }
};

// Cartridges loaded into the own player's held gun.
struct Load {
  static constexpr ClPacket kId = ClPacket::Load;
  std::int32_t bulletCount = 0;
  template <class V>
  void Fields(V& v) {
    v(bulletCount);
  }
};

// An explosive was disarmed.
struct Disarm {
  static constexpr ClPacket kId = ClPacket::Disarm;
  std::int32_t explosiveID = 0;
  template <class V>
  void Fields(V& v) {
    v(explosiveID);
  }
};

}  // namespace qw::msg::cl
