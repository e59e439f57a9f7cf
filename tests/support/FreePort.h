// A free loopback port of the given socket type (SOCK_DGRAM, SOCK_STREAM),
// for a server a test or benchmark starts.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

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

// Claims a port for this process's life with a lock file that every test
// process shares, so two tests running side by side that pick the same
// free port between the check and their server's bind cannot both take it.
// Returns the lock's descriptor, -1 when another process holds the port, or
// -2 when there is no folder for locks (then the bind check is all).
inline int Claim(uint16_t port) {
  static const bool folder = [] {
    if (mkdir("/tmp/qw-test-ports", 0777) == 0) chmod("/tmp/qw-test-ports", 01777);
    return access("/tmp/qw-test-ports", W_OK) == 0;
  }();
  if (!folder) return -2;
  const std::string path = "/tmp/qw-test-ports/" + std::to_string(port);
  const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return -2;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A random port below the kernel's range of ephemeral ports (32768 and up
// by default), free when asked: a port the kernel hands out can be handed
// again to the client socket of a test running beside this one before the
// server that was given it binds it.
inline uint16_t FreePort(int type) {
  static thread_local std::mt19937 pick{std::random_device{}()};
  for (int tries = 0; tries < 500; ++tries) {
    const auto port = static_cast<uint16_t>(20000 + pick() % 12000);
    const int lock = Claim(port);
    if (lock == -1) continue;
    if (Bindable(port, type)) return port;  // the lock stays held while this process lives
    if (lock >= 0) close(lock);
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
