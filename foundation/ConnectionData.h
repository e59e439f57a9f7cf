// The server's record of one transport connection while its client joins:
// who it says it is, what it has cached, and how far the handshake and the
// file transfer have come. Made when a peer is admitted, removed when it
// leaves; the server core fills it from the handshake messages.
// Main thread only.
//
// Handshake status (any other handshake message ends the connection with
// ServerIssue; the status changes before the message's fields are read):
//
//   Initial --Ready--> Ready --Cache--> ReceivedCache --Loaded--> LoadedMap
//                                       ResetPacketCounter        Register
//                                       (stays)                   Login (stay)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/NetHost.h"
#include "foundation/SvPacket.h"

namespace qw {

enum class ConnectionStatus : int {
  Initial = 0,        // connected
  Ready = 1,          // the client reported its platform
  ReceivedCache = 2,  // the client reported its cache
  LoadedMap = 3,      // the client built the map and may register or log in
};

// The server's file-transfer routine for the connection.
enum class TransferStatus : int {
  Broken = 0,  // the peer is gone
  Running = 1,
  Finished = 2,
};

// The engine's platform number a client sends; 11 is Android, any other
// value a desktop client.
enum class ClientPlatform : std::uint8_t {
  Android = 11,
};

class ConnectionData {
 public:
  // Bytes of one file chunk.
  static constexpr std::size_t payloadSize = 1357;

  explicit ConnectionData(engine::PeerId peer) : connection(peer), payload(payloadSize) {}

  // Applies a handshake message (ids Ready to Loaded): true when the status
  // accepts it (and has advanced where it does); false for any other
  // status or id.
  bool ApplyHandshake(SvPacket id);

  engine::PeerId connection;
  std::string username;  // cleaned credential text
  std::int32_t passwordHash = 0;
  // A registration's digest of passwordHash, made off the frame before the
  // rules see the registration; empty for a login.
  std::string passwordDigest;
  std::uint8_t skinIndex = 0;
  std::vector<std::uint8_t> wearableIndices;
  std::uint8_t languageIndex = 0;
  std::string deviceID;
  std::string profileURL;
  ClientPlatform platform{};
  std::vector<std::uint8_t> cachedAssets;  // per asset pack: non-zero when cached
  bool cachedMap = false;
  ConnectionStatus connectionStatus = ConnectionStatus::Initial;
  TransferStatus transferStatus = TransferStatus::Broken;
  std::int32_t packetCounter = 0;  // chunks sent since the last acknowledgement
  std::vector<std::uint8_t> payload;
  // Engine time of the join's last step (admission, or a message the client
  // owed); a join that stops moving is ended.
  double lastProgress = 0;
};

}  // namespace qw
