/*
 * Implements the server-part hooks by logging what was asked for and then refusing it: messages by
 * exception, spawns by returning false, commands by a reply to the caller. It keeps no state, so
 * the calls may come in any order.
 */
#include "server/UnbuiltParts.h"

#include <stdexcept>

#include "engine/log/Log.h"
#include "foundation/ConnectionData.h"
#include "server/User.h"

namespace qw {

using engine::Log;

namespace {

void NotBuilt(const char* what) { Log::Warn("[SVR] Not built yet: {}", what); }

}  // namespace

// Runs through the ids from TransferView up to, but not including, Max. The exception is thrown
// when a message is handled, not while the rows are added.
void UnbuiltParts::AddHandlers(ClientHandlers& handlers) {
  NotBuilt("the handlers of the messages of logged-in players");
  // Every request has a row, so a message is refused by name.
  for (int id = static_cast<int>(SvPacket::TransferView); id < static_cast<int>(SvPacket::Max);
       ++id)
    handlers.Add(static_cast<SvPacket>(id),
                 [](ShPlayer&) { throw std::runtime_error("its handler is not built yet"); });
}

void UnbuiltParts::PlayerCommand(SvManager&, const std::string& name, ShPlayer& caller,
                                 std::span<const CommandValue>) {
  Log::Warn("[SVR] Not built yet: the server player; /{} cannot run", name);
  SendGameMessage(caller, "/" + name + " is not available on this server yet");
}

// False reports that no character was made; the connection data is left untouched.
bool UnbuiltParts::SpawnSavedPlayer(SvManager&, const User& playerData, ConnectionData&,
                                    const std::string&, const SavedPlacement&) {
  Log::Error("[SVR] Not built yet: the server player; {} cannot be spawned", playerData.ID);
  return false;
}

// Names the username in the log, as there is no User record to take an ID from.
bool UnbuiltParts::SpawnNewPlayer(SvManager&, ConnectionData& connectionData, const std::string&,
                                  std::size_t, const Persistent*) {
  Log::Error("[SVR] Not built yet: the server player; {} cannot be spawned",
             connectionData.username);
  return false;
}

void UnbuiltParts::DestroyPlayer(ShPlayer&) {
  Log::Error("[SVR] Not built yet: the server player; a player to destroy cannot exist");
}

}  // namespace qw
