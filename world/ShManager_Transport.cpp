// The shared manager's transport set-up: hosts, connections and peer
// settings for the client, the server and the master-server link.
#include <algorithm>

#include "engine/log/Log.h"
#include "engine/net/ThreadedHost.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

std::unique_ptr<engine::NetHost> ShManager::StartHost(int connectionCount, uint16_t port,
                                                      const std::string& hostName) {
  engine::HostSettings settings;
  settings.peerCount = static_cast<size_t>(std::max(connectionCount, 1));
  if (port != 0) {
    settings.bind = true;
    settings.port = port;
    if (!Util::IsNullOrWhiteSpace(hostName)) {
      if (auto address = engine::ResolveIPv4(hostName))
        settings.bindAddress = *address;
      else
        Log::Error("[MGR] Invalid hostName");  // bound to every local address instead
    }
  }
  // The transport runs beside the frame; a client takes fewer events a frame.
  engine::HandOverLimits limits;
  if (!settings.bind) limits.events = 1024;
  std::unique_ptr<engine::NetHost> host = engine::CreateThreadedHost(settings, limits);
  if (!host->IsSet()) {
    Log::Error("[MGR] Failed creating host: {0}", host->Error());
    Log::Error("[MGR] Host not set");
  }
  return host;
}

bool ShManager::Connect(engine::NetHost* onHost, const std::string& hostName, uint16_t port,
                        std::optional<engine::PeerId>& peer) const {
  peer.reset();
  if (!onHost || !onHost->IsSet() || !engine::ResolveIPv4(hostName)) {
    Log::Error("[MGR] Connection error");
    return false;
  }
  // The server compares this with the hash of its own version text.
  const auto versionHash = static_cast<uint32_t>(Util::GetPrefabIndex(Version()));
  peer = onHost->Connect(hostName, port, versionHash);
  if (!peer) {
    Log::Error("[MGR] Connection error");
    return false;
  }
  return true;
}

void ShManager::ConfigurePeer(engine::NetHost& onHost, engine::PeerId peer) {
  onHost.SetTimeout(peer, kPeerTimeout);
  onHost.SetThrottle(peer, kPeerThrottle);
}

void ShManager::HostCleanup() {
  if (!host) return;
  host->Flush();
  host.reset();
}

}  // namespace qw
