#include "foundation/PacketInfo.h"

#include "foundation/Buffers.h"
#include "foundation/UtilNet.h"

namespace qw {

PacketInfo::PacketInfo(Channel c) : channel(c) {
  auto bytes = Buffers::Message();
  buffer.assign(bytes.begin(), bytes.end());
}

bool PacketInfo::SendToPlayer(engine::NetHost& host, engine::PeerId connection) const {
  Buffers::writer.SeekZero();
  Buffers::writer.WriteBytes(buffer);
  return Util::CustomSend(host, connection, Buffers::Message(), channel);
}

bool HoldMessage(std::vector<PacketInfo>& queue, Channel channel) {
  if (queue.size() >= kHeldMessageLimit) return false;
  queue.emplace_back(channel);
  return true;
}

}  // namespace qw
