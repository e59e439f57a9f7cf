/*
 * Times one UDP exchange with a server by sending a hand-built connection request and waiting for
 * whatever datagram comes back. The constructor does all the sending, and a failure there leaves
 * ok_ false, which isDone() reports as finished and time() as -1. After that isDone() has to be
 * polled, since only it reads the socket and sets time_. There is no time limit here, so the
 * caller decides when to give up on a silent server.
 */
#include "engine/net/PingProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <vector>

namespace qw::engine {

namespace {

using Clock = std::chrono::steady_clock;

// The transport's connect command, big-endian: the protocol header without a
// peer (peer id 0xFFF, sent-time flag), then connect with acknowledgement
// wanted and its fields (one channel, default window and throttle).
std::vector<uint8_t> ConnectDatagram(uint32_t connectID) {
  std::vector<uint8_t> d;
  // The shifts put the high byte first whatever the machine's byte order: u16(0x8FFF) appends 8F,
  // then FF.
  auto u16 = [&](uint16_t v) {
    d.push_back(static_cast<uint8_t>(v >> 8));
    d.push_back(static_cast<uint8_t>(v));
  };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
  };
  u16(0x8FFF);
  u16(0);
  d.push_back(0x82);
  d.push_back(0xFF);
  u16(1);
  u16(0);
  d.push_back(0xFF);
  d.push_back(0xFF);
  for (uint32_t v : {1400u, 32768u, 1u, 0u, 0u, 5000u, 2u, 2u, connectID, 0u}) u32(v);
  return d;
}

class UdpPingProbe final : public PingProbe {
 public:
  UdpPingProbe(const std::string& ip, uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &to.sin_addr) != 1) return;
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return;
    // Connected: only datagrams from the server's address and port arrive.
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) return;
    std::random_device rd;
    const auto datagram = ConnectDatagram(rd());
    sent_ = Clock::now();
    ok_ = ::send(fd_, datagram.data(), datagram.size(), 0) == static_cast<ssize_t>(datagram.size());
  }
  ~UdpPingProbe() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool isDone() override {
    if (!ok_ || time_ >= 0) return true;
    uint8_t buffer[512];
    // The socket does not block, so a negative result mostly means no datagram yet, and the caller
    // asks again. The time runs up to this poll: an answer that arrived after 20 ms but is read at
    // 33 ms counts as 33.
    if (::recv(fd_, buffer, sizeof buffer, 0) >= 0) {
      time_ = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent_).count());
      return true;
    }
    return false;
  }
  int time() override { return ok_ ? time_ : -1; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  int time_ = -1;
  Clock::time_point sent_;
};

}  // namespace

std::unique_ptr<PingProbe> StartPingProbe(const std::string& ip, uint16_t port) {
  return std::make_unique<UdpPingProbe>(ip, port);
}

}  // namespace qw::engine
