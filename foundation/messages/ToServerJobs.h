// The requests of a player to a boss character: take its job, or quit it
// (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::sv {

struct GetJob {
  static constexpr SvPacket kId = SvPacket::GetJob;
  std::int32_t employerID = 0;
  template <class V>
  void Fields(V& v) {
    v(employerID);
  }
};

struct QuitJob {
  static constexpr SvPacket kId = SvPacket::QuitJob;
  std::int32_t employerID = 0;
  template <class V>
  void Fields(V& v) {
    v(employerID);
  }
};

}  // namespace qw::msg::sv
