/*
 * Turns a received disconnect code into display text, with a numbered fallback beyond the table.
 */
#include "foundation/DisconnectTypes.h"

namespace qw {

std::string DisconnectMessage(std::uint32_t code) {
  if (code < disconnectMessages.size()) return std::string(disconnectMessages[code]);
  return "Disconnected (code " + std::to_string(code) + ")";
}

}  // namespace qw
