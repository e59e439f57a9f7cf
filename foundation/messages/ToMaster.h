// The two messages a server sends the master server (ids of MasterPacket),
// always reliable; the master answers nothing the server reads.
#pragma once

#include <cstdint>

#include "foundation/MasterPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::master {

// The server's list record as JSON text.
struct Info {
  static constexpr MasterPacket kId = MasterPacket::Info;
  Text json;
  template <class V>
  void Fields(V& v) {
    v(json);
  }
};

// The number of human players.
struct PlayerCount {
  static constexpr MasterPacket kId = MasterPacket::PlayerCount;
  std::int32_t count = 0;
  template <class V>
  void Fields(V& v) {
    v(count);
  }
};

}  // namespace qw::msg::master
