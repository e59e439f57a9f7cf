// The one way a client sends a request: Send(channel, definition) writes
// the definition's id and fields into the shared writer and hands the
// bytes on. The client manager is the sender (BeginRequest and EndRequest
// are its door to the connection); its services give the client's other
// layers (the shared manager, the entities) this same Send, and tests give
// fakes that record what was sent. Main thread only, like the shared writer.
#pragma once

#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/SvPacket.h"
#include "foundation/messages/Wire.h"

namespace qw {

class RequestSender {
 public:
  virtual ~RequestSender() = default;

  // One request; nothing without a connection.
  template <msg::SvMessage M>
  void Send(Channel channel, const M& message) {
    if (!BeginRequest(M::kId)) return;
    msg::Append(Buffers::writer, message);
    EndRequest(channel);
  }

 protected:
  // The id into the shared writer; false when not connected. EndRequest
  // sends what was written since.
  virtual bool BeginRequest(SvPacket /*packet*/) { return false; }
  virtual void EndRequest(Channel /*channel*/) {}
};

}  // namespace qw
