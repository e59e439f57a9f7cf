// The codes a disconnect carries as the transport's disconnect data, and the
// texts a client shows for them back in the main menu (nothing for Normal).
// Plain data; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

enum class DisconnectTypes : std::uint32_t {
  Normal = 0,
  Incompatible = 1,
  ClientIssue = 2,
  ServerIssue = 3,
  Timeout = 4,
  Authentication = 5,
  Kicked = 6,
  Banned = 7,
  Full = 8,
};

// Indexed by code.
inline constexpr std::array<std::string_view, 9> disconnectMessages = {
    "Successful Disconnect", "Incompatible Version", "Client Issue", "Server Issue",
    "Connection Timeout",    "Authentication Issue", "Kicked",       "Banned",
    "Server Full",
};

// The text for a received code; a code the table does not cover (a newer or
// foreign server) reads "Disconnected (code N)" rather than indexing past it.
std::string DisconnectMessage(std::uint32_t code);

}  // namespace qw
