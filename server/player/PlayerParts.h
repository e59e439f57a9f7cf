// The server parts that the server player supplies to the server manager:
// the handler table of client messages (ClientMessages.h), spawning
// logged-in humans (a saved character or a new one), the routes to the
// humans, their destruction when their connection ends, and game messages
// to everyone, and the built-in commands that are the server player's
// operations. Main thread only.
#pragma once

#include <array>

#include "server/ServerServices.h"
#include "server/player/ClientMessages.h"

namespace qw {

class SvPlayer;

// The template classes of the server player, before templates are built.
void RegisterServerPlayerClasses();
// Every template class a server builds: the entity families' and the
// server player's.
void RegisterServerTemplateClasses();

// How a permission group finds a player's address and job: the server
// player's connection and job. Installed by PlayerParts.
void InstallGroupMemberKeys();

class PlayerParts : public ServerParts {
 public:
  PlayerParts();
  void AddHandlers(ClientHandlers& handlers) override;
  void PlayerCommand(SvManager& manager, const std::string& name, ShPlayer& caller,
                     std::span<const CommandValue> values) override;
  bool SpawnSavedPlayer(SvManager& manager, const User& playerData, ConnectionData& connectionData,
                        const std::string& templateName, const SavedPlacement& placement) override;
  bool SpawnNewPlayer(SvManager& manager, ConnectionData& connectionData,
                      const std::string& skinName, std::size_t spawnIndex,
                      const Persistent* persistent) override;
  void ForEachHuman(const std::function<void(HumanRoute&)>& send) override;
  void DestroyPlayer(ShPlayer& player) override;
  void ChatSendToAll(const std::string& message) override;
  // A failure of one save is logged; the others go on.
  void SaveAllPlayers() override;

 private:
  // A new player object of the template at the pose under the place, with
  // the connection's parameters; null when none can be made.
  SvPlayer* MakePlayer(SvManager& manager, const std::string& templateName,
                       ConnectionData& connectionData, engine::Transform* place,
                       engine::Vector3 position, engine::Quaternion rotation);
};

}  // namespace qw
