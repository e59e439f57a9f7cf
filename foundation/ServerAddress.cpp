#include "foundation/ServerAddress.h"

#include <optional>

#include "foundation/ServerData.h"

namespace qw {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<std::uint16_t> ParsePort(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
    if (v > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(v);
}

}  // namespace

ServerAddress::ServerAddress(const ServerData& data) : ip(data.IP), port(data.Port) {}

ServerAddress ServerAddress::Parse(std::string_view text) {
  std::size_t first = text.find(':');
  if (first == std::string_view::npos) return {};
  std::string_view rest = text.substr(first + 1);
  std::string_view second = rest.substr(0, rest.find(':'));
  auto port = ParsePort(second);
  if (!port) return {};
  return {std::string(text.substr(0, first)), *port};
}

std::string ServerAddress::ToString() const { return ip + ":" + std::to_string(port); }

}  // namespace qw
