/*
 * Turns a Channel's bits into the transport's delivery mode for each send, and the transport's
 * ping into seconds. It keeps no state; the caller passes in the host.
 */
#include "foundation/UtilNet.h"

namespace qw::Util {

engine::Delivery ToDelivery(Channel channel) {
  auto bits = static_cast<std::uint32_t>(channel);
  if (bits & static_cast<std::uint32_t>(Channel::Reliable)) return engine::Delivery::Reliable;
  if (bits & static_cast<std::uint32_t>(Channel::Unsequenced)) return engine::Delivery::Unsequenced;
  return engine::Delivery::Unreliable;
}

bool CustomSend(engine::NetHost& host, engine::PeerId peer, std::span<const std::uint8_t> packet,
                Channel channel) {
  return host.Send(peer, packet, ToDelivery(channel));
}

float CustomRTT(const engine::NetHost& host, engine::PeerId peer) {
  // A round trip of 250 gives 0.25.
  return static_cast<float>(host.RoundTripTime(peer)) * 0.001f;
}

}  // namespace qw::Util
