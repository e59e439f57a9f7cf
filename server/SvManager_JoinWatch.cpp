// The end of joins that stop moving: a connection that sends none of the
// handshake messages it owes holds a place as long as it likes otherwise.
// A client owes nothing while the server still has chunks of a file to
// send it, however slowly the byte-rate cap lets them go.
#include <vector>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/Util.h"
#include "server/SvManager.h"

namespace qw {

using engine::Log;

namespace {

constexpr float kJoinWatchInterval = 0.5f;  // s of engine time

}  // namespace

engine::Routine SvManager::JoinWatch() {
  while (Host()) {
    co_await engine::WaitRealtime{kJoinWatchInterval};
    EndStalledJoins(engine::Time::Get().unscaledTime());
  }
}

void SvManager::EndStalledJoins(double now) {
  std::vector<std::pair<engine::PeerId, float>> stalled;
  for (auto& [peer, connection] : connections) {
    if (connectedPlayers.contains(peer)) continue;
    if (connection.transferStatus == TransferStatus::Running &&
        connection.packetCounter < Util::packetLimit) {
      connection.lastProgress = now;
      continue;
    }
    const float limit = connection.connectionStatus == ConnectionStatus::LoadedMap
                            ? registrationTimeout
                            : handshakeTimeout;
    if (now - connection.lastProgress > limit) stalled.emplace_back(peer, limit);
  }
  for (const auto& [peer, limit] : stalled) {
    Log::Warn("[SVR] Join timed out: {0} sent nothing it owed for {1} s",
              Host() ? Host()->Address(peer) : std::string(), limit);
    Disconnect(peer, DisconnectTypes::Timeout);
  }
}

}  // namespace qw
