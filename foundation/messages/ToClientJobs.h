// The messages of jobs, experience and rank that the server sends: a job
// change to everyone, and the holder's experience and rank to itself (see
// Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// To everyone: the player's new job.
struct SetJob {
  static constexpr ClPacket kId = ClPacket::SetJob;
  std::int32_t playerID = 0;
  std::uint8_t jobIndex = 0;
  template <class V>
  void Fields(V& v) {
    v(playerID);
    v(jobIndex);
  }
};

struct Experience {
  static constexpr ClPacket kId = ClPacket::Experience;
  std::int32_t experience = 0;
  bool showMessage = false;
  template <class V>
  void Fields(V& v) {
    v(experience);
    v(showMessage);
  }
};

struct Rank {
  static constexpr ClPacket kId = ClPacket::Rank;
  std::int32_t rank = 0;
  template <class V>
  void Fields(V& v) {
    v(rank);
  }
};

}  // namespace qw::msg::cl
