// The item and equipment messages a server sends to players, one
// definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// An equipable bound to a binding slot.
struct Bind {
  static constexpr ClPacket kId = ClPacket::Bind;
  std::int32_t equipableIndex = 0;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(equipableIndex, slot);
  }
};

struct Unbind {
  static constexpr ClPacket kId = ClPacket::Unbind;
  std::uint8_t slot = 0;
  template <class V>
  void Fields(V& v) {
    v(slot);
  }
};

// A player fired a mountable (unsequenced).
struct Fire {
  static constexpr ClPacket kId = ClPacket::Fire;
  std::int32_t playerID = 0;
  std::int32_t mountableIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID, mountableIndex);
  }
};

}  // namespace qw::msg::cl
