// The requests of a player to computer-controlled characters, one
// definition each (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct Follower {
  static constexpr SvPacket kId = SvPacket::Follower;
  std::int32_t otherID = 0;
  template <class V>
  void Fields(V& v) {
    v(otherID);
  }
};

}  // namespace qw::msg::sv
