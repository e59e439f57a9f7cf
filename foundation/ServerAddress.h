// The address of a game server: an IP or host name as text and a port,
// written "ip:port". Favourite and recent servers are kept as these.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qw {

class ServerData;

struct ServerAddress {
  std::string ip;
  std::uint16_t port = 0;

  ServerAddress() = default;
  ServerAddress(std::string i, std::uint16_t p) : ip(std::move(i)), port(p) {}
  explicit ServerAddress(const ServerData& data);
  // Splits at every ':'; the first piece is the ip and the second, a
  // decimal 0-65535 (blanks around it and a leading '+' allowed), the port.
  // Anything else gives the empty ip and port 0; pieces after the second
  // are ignored.
  static ServerAddress Parse(std::string_view text);

  std::string ToString() const;
  bool operator==(const ServerAddress&) const = default;
};

}  // namespace qw

template <>
struct std::hash<qw::ServerAddress> {
  std::size_t operator()(const qw::ServerAddress& a) const noexcept {
    std::size_t h = std::hash<std::string>{}(a.ip);
    return h ^ (std::hash<std::uint16_t>{}(a.port) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};
