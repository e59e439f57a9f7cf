// The client's vote requests: start a vote of a kind (mission or kick) with
// its argument, and answer the running one (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct StartVote {
  static constexpr SvPacket kId = SvPacket::StartVote;
  std::uint8_t voteIndex = 0;
  std::int32_t ID = 0;
  template <class V>
  void Fields(V& v) {
    v(voteIndex, ID);
  }
};

struct VoteYes {
  static constexpr SvPacket kId = SvPacket::VoteYes;
  template <class V>
  void Fields(V&) {}
};

struct VoteNo {
  static constexpr SvPacket kId = SvPacket::VoteNo;
  template <class V>
  void Fields(V&) {}
};

}  // namespace qw::msg::sv
