// The transport operations of Util: CustomSend is the one place where the
// game hands a packet to the transport, CustomRTT the peer's ping time.
// Main thread only; called by every sender (entity sends, the server and
// client managers, held messages).
#pragma once

#include <cstdint>
#include <span>

#include "engine/net/NetHost.h"
#include "foundation/Channel.h"

namespace qw::Util {

// How a Channel value travels: any value with the reliable bit is reliable,
// else one with the unsequenced bit unsequenced, else plain unreliable.
engine::Delivery ToDelivery(Channel channel);

// Sends one packet of these bytes to the peer on transport channel 0.
bool CustomSend(engine::NetHost& host, engine::PeerId peer, std::span<const std::uint8_t> packet,
                Channel channel);

// The peer's round trip in seconds (the transport's milliseconds x 0.001).
float CustomRTT(const engine::NetHost& host, engine::PeerId peer);

}  // namespace qw::Util
