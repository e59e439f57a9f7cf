// Server-to-master-server message ids. Info carries the server's list record
// as JSON text (one string); PlayerCount the number of human players (one
// 32-bit integer). Both always go reliable. Plain data; any thread.
#pragma once

#include <cstdint>

namespace qw {

enum class MasterPacket : std::uint8_t {
  Info = 0,
  PlayerCount = 1,
};

}  // namespace qw
