// The ENet host serviced on a thread of its own ("qw-transport"), behind the
// same NetHost the game sees. That thread alone touches ENet. The frame
// thread fills an outgoing buffer during the frame and takes the events that
// arrived since the last frame in one batch: Service hands the buffers over
// when it starts a batch (after it returned 0 for the last one) and on Flush.
// The buffers are reserved up front and only cleared, so steady play
// allocates nothing. A full outgoing buffer never blocks the frame: an
// unreliable packet is dropped, a reliable one closes its connection (the
// game sees a Timeout), both counted and logged. A full incoming batch makes
// the transport thread leave further events in ENet for the next frame.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/net/NetHost.h"

namespace qw::engine {

// What one frame may hand over each way.
struct HandOverLimits {
  std::size_t events = 4096;  // received events per frame
  std::size_t eventBytes = std::size_t{8} << 20;
  std::size_t packets = 65536;  // sends per frame
  std::size_t packetBytes = std::size_t{8} << 20;
  std::size_t receivers = std::size_t{4} << 20;  // peers named by SendToMany calls per frame
};

std::unique_ptr<NetHost> CreateThreadedHost(const HostSettings& settings,
                                            const HandOverLimits& limits = {});

// For the transport thread's shutdown: true when no peer of an ENet host
// that still answers has packets waiting to go or unacknowledged.
bool EnetHostSettled(const NetHost& enetHost);

// The socket of a host made by CreateEnetHost (-1 when it is not set), for
// a caller that waits on many hosts at once with poll or epoll and services
// only those with datagrams waiting or timers due (a load tool's bots).
int EnetHostSocket(const NetHost& enetHost);

}  // namespace qw::engine
