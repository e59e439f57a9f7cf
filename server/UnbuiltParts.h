// The program's server parts while they are not built: each names itself
// in a log line when the server reaches it, once at start-up, and again
// wherever a missing part is asked for at run time (a logged-in player's
// message is logged as a handler failure naming the message; a login a
// plugin admits is refused with "Server Issue" and a line saying players
// cannot be spawned). Each is replaced when its subsystem lands.
// Main thread only.
#pragma once

#include "server/ServerServices.h"

namespace qw {

class UnbuiltParts : public ServerParts {
 public:
  void AddHandlers(ClientHandlers& handlers) override;
  // Tells the caller the command is not available yet.
  void PlayerCommand(SvManager& manager, const std::string& name, ShPlayer& caller,
                     std::span<const CommandValue> values) override;
  bool SpawnSavedPlayer(SvManager& manager, const User& playerData, ConnectionData& connectionData,
                        const std::string& templateName, const SavedPlacement& placement) override;
  bool SpawnNewPlayer(SvManager& manager, ConnectionData& connectionData,
                      const std::string& skinName, std::size_t spawnIndex,
                      const Persistent* persistent) override;
  // No player can be spawned, so there is never one to visit, destroy,
  // vote against or chat to.
  void ForEachHuman(const std::function<void(HumanRoute&)>&) override {}
  void DestroyPlayer(ShPlayer& player) override;
  bool IsKickVoteTarget(engine::PeerId) override { return false; }
  void ChatSendToAll(const std::string&) override {}
};

}  // namespace qw
