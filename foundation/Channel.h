// The delivery flags given with every send. All messages travel on transport
// channel 0; this value only chooses how the packet is delivered. The
// transport adapter maps it (Util::CustomSend); the raw value never reaches
// the transport library. Plain data; any thread.
#pragma once

#include <cstdint>

namespace qw {

enum class Channel : std::uint32_t {
  Reliable = 1,     // reliable and in order
  Unsequenced = 2,  // unreliable, in any order
  Unreliable = 32,  // unreliable and in order (late packets dropped), never throttled
};

}  // namespace qw
