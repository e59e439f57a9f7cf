// The answers of the admin operations to the administrator's client: the
// join records and the bans as JSON text, a ban's new state, and the
// entity the player now watches (see Wire.h for the form).
#pragma once

#include <cstdint>

#include "foundation/ClPacket.h"
#include "foundation/messages/Wire.h"

namespace qw::msg::cl {

// A JSON array of {"username", "IP", "time"}, oldest first.
struct PlayerRecords {
  static constexpr ClPacket kId = ClPacket::PlayerRecords;
  Text records;
  template <class V>
  void Fields(V& v) {
    v(records);
  }
};

// A JSON array of {"IP", "Username", "Reason", "Time"}.
struct BanRecords {
  static constexpr ClPacket kId = ClPacket::BanRecords;
  Text records;
  template <class V>
  void Fields(V& v) {
    v(records);
  }
};

// True after a new ban of the address, false after its ban was lifted.
struct BanState {
  static constexpr ClPacket kId = ClPacket::BanState;
  Text IP;
  bool banned = false;
  template <class V>
  void Fields(V& v) {
    v(IP);
    v(banned);
  }
};

// The ID of the entity the player watches; its own when it watches itself.
struct Spectate {
  static constexpr ClPacket kId = ClPacket::Spectate;
  std::int32_t entityID = 0;
  template <class V>
  void Fields(V& v) {
    v(entityID);
  }
};

}  // namespace qw::msg::cl
