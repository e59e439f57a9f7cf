// Bytes that no message definition describes (an id and loose fields),
// routed through an entity's server half as its own messages are: for the
// routing tests and benchmarks. The program sends definitions only
// (SvEntity::Send(type, channel, definition)).
#pragma once

#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/ClPacket.h"
#include "foundation/SvSendType.h"

namespace qw::test {

template <class... A>
void SendLoose(SvEntity& from, SvSendType type, Channel channel, ClPacket id, const A&... values) {
  Buffers::writer.SeekZero();
  Buffers::writer.WriteClPacket(id);
  Buffers::WriteObject(values...);
  from.Send(type, channel);
}

}  // namespace qw::test
