// A free loopback port of the given socket type (SOCK_DGRAM, SOCK_STREAM),
// for a server a test or benchmark starts.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>

namespace qw::test {

// Whether a loopback port of that type can be bound now.
inline bool Bindable(uint16_t port, int type) {
  int s = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// A random port below the kernel's range of ephemeral ports (32768 and up
// by default), free when asked: a port the kernel hands out can be handed
// again to the client socket of a test running beside this one before the
// server that was given it binds it.
inline uint16_t FreePort(int type) {
  static thread_local std::mt19937 pick{std::random_device{}()};
  for (int tries = 0; tries < 500; ++tries) {
    const auto port = static_cast<uint16_t>(20000 + pick() % 12000);
    if (Bindable(port, type)) return port;
  }
  int s = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace qw::test
