// The table of client messages: one row per SvPacket id, in id order, with
// the connection state the message needs, the permission the sender must
// hold (checked before the handler runs; none for most) and the handler,
// which decodes the message's definition from the shared reader and calls
// one operation of the sender's server half. A row is made from its
// handler, void H(SvPlayer&, const msg::sv::X&), and takes its id from X,
// so a row can't name one id and decode another. The handshake's ids (Ready to
// Loaded) are answered by the server loop before the connection has a
// player; ids whose operations come with later parts have no handler yet
// and are logged as unhandled when they arrive. Built once; main thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/ConnectionData.h"
#include "foundation/Enums.h"
#include "foundation/SvPacket.h"

namespace qw {

class SvPlayer;

// The connection state a message needs: a handshake step, or a player.
enum class MessageNeeds : std::uint8_t {
  Initial,        // Ready
  Ready,          // Cache
  ReceivedCache,  // ResetPacketCounter, Loaded
  LoadedMap,      // Register, Login
  Player,         // a logged-in player: every request
};

struct ClientMessageRow {
  SvPacket id;
  MessageNeeds needs;
  std::optional<PermEnum> permission;
  // Decodes the definition and calls the operation; null for the handshake's ids.
  void (*handler)(SvPlayer& sender);
};

inline constexpr std::size_t kClientMessageCount = static_cast<std::size_t>(SvPacket::Max);
extern const std::array<ClientMessageRow, kClientMessageCount> kClientMessages;

}  // namespace qw
