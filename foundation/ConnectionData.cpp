/*
 * Checks each handshake message against the one status that accepts it, moving forward at most one
 * step per call. A refused message leaves the status as it was.
 */
#include "foundation/ConnectionData.h"

namespace qw {

bool ConnectionData::ApplyHandshake(SvPacket id) {
  using S = ConnectionStatus;
  switch (id) {
    case SvPacket::Ready:
      if (connectionStatus != S::Initial) return false;
      connectionStatus = S::Ready;
      return true;
    case SvPacket::Cache:
      if (connectionStatus != S::Ready) return false;
      connectionStatus = S::ReceivedCache;
      return true;
    case SvPacket::ResetPacketCounter:
      // Changes nothing, so the message is accepted repeatedly until Loaded arrives.
      return connectionStatus == S::ReceivedCache;
    case SvPacket::Register:
    case SvPacket::Login:
      return connectionStatus == S::LoadedMap;
    case SvPacket::Loaded:
      if (connectionStatus != S::ReceivedCache) return false;
      connectionStatus = S::LoadedMap;
      return true;
    default:
      return false;
  }
}

}  // namespace qw
