// Quiet server parts for the tests' and benchmarks' fakes (the program's own
// are UnbuiltParts): the 139 client requests are marked unhandled (a
// logged-in player's message is then logged as a handler failure), no
// built-in command, no spawning of players (a login a plugin admits is
// refused), only the humans a test adds, no master link and none of the
// periodic routines. Main thread only.
#pragma once

#include <vector>

#include "server/ServerServices.h"

namespace qw {

class StandInParts : public ServerParts {
 public:
  // Message ids 6 to 144.
  static constexpr int kClientRequests = 139;
  static_assert(static_cast<int>(SvPacket::Max) - static_cast<int>(SvPacket::TransferView) ==
                kClientRequests);

  void AddHandlers(ClientHandlers& handlers) override {
    for (int id = static_cast<int>(SvPacket::TransferView); id < static_cast<int>(SvPacket::Max);
         ++id)
      handlers.MarkUnhandled(static_cast<SvPacket>(id));
  }
  void PlayerCommand(SvManager&, const std::string&, ShPlayer&,
                     std::span<const CommandValue>) override {}
  bool SpawnSavedPlayer(SvManager&, const User&, ConnectionData&, const std::string&,
                        const SavedPlacement&) override {
    return false;
  }
  bool SpawnNewPlayer(SvManager&, ConnectionData&, const std::string&, std::size_t,
                      const Persistent*) override {
    return false;
  }
  // The humans the routines send to; none unless a test adds them.
  std::vector<HumanRoute> humans;
  void ForEachHuman(const std::function<void(HumanRoute&)>& send) override {
    for (auto& h : humans) send(h);
  }
  void DestroyPlayer(ShPlayer&) override {}
  void ChatSendToAll(const std::string&) override {}
};

}  // namespace qw
