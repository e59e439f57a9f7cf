// A message held back for a joining player: a copy of the encoded bytes and
// their delivery flags, replayed through the shared writer once the player's
// client is ready. Main thread only (it reads and writes Buffers::writer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/NetHost.h"
#include "foundation/Channel.h"

namespace qw {

struct PacketInfo {
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> buffer;

  PacketInfo() = default;
  // Copies the message just encoded (bytes 0 up to the writer's position).
  explicit PacketInfo(Channel c);

  // Writes the stored bytes back into the shared writer from position 0 and
  // sends them to the player's connection with the stored flags.
  bool SendToPlayer(engine::NetHost& host, engine::PeerId connection) const;
};

// A player that never reports that its world is built would make its queue
// of held messages grow without end: past this many, further messages are
// refused (and the server closes the connection, see SvPlayer).
inline constexpr std::size_t kHeldMessageLimit = 16384;

// Queues the message just encoded unless the queue is full; false then.
bool HoldMessage(std::vector<PacketInfo>& queue, Channel channel);

}  // namespace qw
