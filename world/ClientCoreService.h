// What the shared manager calls of the client manager (client core). The
// client manager derives from it; tests give a fake. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "foundation/Channel.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/RequestSender.h"

namespace qw {

class ClientCoreService : public engine::Component, public RequestSender {
 public:
  // Closes the current menu when it agrees to close for that id ("": any).
  virtual void DestroyCurrentMenu(const std::string& menuId) = 0;
  // Fills the handler table, starts the client host and connects.
  virtual void ConnectToServer(const std::string& hostName, uint16_t port) = 0;
  // Requests to the server go through RequestSender::Send.
};

}  // namespace qw
