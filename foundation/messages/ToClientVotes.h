// The messages of votes that the server sends to every human: a vote has
// started (its kind and argument) and the counts of its two sides (see
// Wire.h for the form). The missions' counters are in ToClient.h.
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

struct StartVote {
  static constexpr ClPacket kId = ClPacket::StartVote;
  std::int32_t voteIndex = 0;
  std::int32_t ID = 0;
  template <class V>
  void Fields(V& v) {
    v(voteIndex, ID);
  }
};

struct VoteUpdate {
  static constexpr ClPacket kId = ClPacket::VoteUpdate;
  std::int32_t yes = 0;
  std::int32_t no = 0;
  template <class V>
  void Fields(V& v) {
    v(yes, no);
  }
};

}  // namespace qw::msg::cl
