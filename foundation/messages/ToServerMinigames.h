// The moves of a player in a hacking or cracking game (see Wire.h for the
// form); the handler table reads them through these.
#pragma once

#include "engine/math/Vector.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

// The player left the game.
struct MinigameStop {
  static constexpr SvPacket kId = SvPacket::MinigameStop;
  template <class V>
  void Fields(V&) {}
};

// A point of the unit square, where a probe or a mark goes.
template <SvPacket Id>
struct HackingMove {
  static constexpr SvPacket kId = Id;
  engine::Vector2 location;
  template <class V>
  void Fields(V& v) {
    v(location);
  }
};
using HackingProbe = HackingMove<SvPacket::HackingProbe>;
using HackingMark = HackingMove<SvPacket::HackingMark>;

// A guessed lock angle in radians.
struct CrackAttempt {
  static constexpr SvPacket kId = SvPacket::CrackAttempt;
  float attempt = 0;
  template <class V>
  void Fields(V& v) {
    v(attempt);
  }
};

}  // namespace qw::msg::sv
