// Forged transport connection requests for tests: a plain UDP socket on a
// loopback address sends the datagram an ENet client opens a connection
// with, and never acknowledges the answer, as a sender with a forged
// address would. Only 127.0.0.0/8.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qw::test {

// The connect command of ENet's protocol, big-endian: protocol header (no
// peer yet: peer id 0xFFF, with the sent-time flag), then the command
// (connect, acknowledgement wanted, channel 0xFF, sequence 1) and its
// fields.
inline std::vector<std::uint8_t> EnetConnectRequest(std::uint32_t connectID,
                                                    std::uint32_t data = 0) {
  std::vector<std::uint8_t> d;
  auto u16 = [&](std::uint16_t v) {
    d.push_back(static_cast<std::uint8_t>(v >> 8));
    d.push_back(static_cast<std::uint8_t>(v));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  };
  u16(0x8FFF);        // sent-time flag | peer id 0xFFF
  u16(0x1234);        // sent time
  d.push_back(0x82);  // connect | acknowledge
  d.push_back(0xFF);  // channel
  u16(1);             // reliable sequence number
  u16(0);             // the sender's own peer id
  d.push_back(0xFF);  // incoming session
  d.push_back(0xFF);  // outgoing session
  u32(1400);          // mtu
  u32(32768);         // window size
  u32(1);             // channels
  u32(0);             // incoming bandwidth
  u32(0);             // outgoing bandwidth
  u32(5000);          // throttle interval
  u32(2);             // throttle acceleration
  u32(2);             // throttle deceleration
  u32(connectID);
  u32(data);
  return d;
}

// A UDP socket bound to a loopback address on a free port.
class RawSocket {
 public:
  explicit RawSocket(const std::string& address) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool Ok() const { return fd_ >= 0; }
  void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Datagrams waiting for the socket, read and counted.
  int Drain() const {
    int n = 0;
    std::uint8_t buffer[4096];
    while (::recv(fd_, buffer, sizeof buffer, 0) >= 0) ++n;
    return n;
  }

 private:
  int fd_ = -1;
};

// Resident memory of this process in kB.
inline long ResidentKb() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace qw::test
