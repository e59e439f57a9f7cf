// The record of one player's visit that administrators can list: account
// name, address and the UTC moment the player joined. The server keeps the
// newest ones and sends them as a JSON array (members "username", "IP",
// "time", the time as ISO 8601 text with its offset). Plain data.
#pragma once

#include <string>
#include <vector>

#include "engine/io/Json.h"
#include "engine/time/DateTime.h"

namespace qw {

struct PlayerRecord {
  std::string username;
  std::string IP;
  engine::WallTime time{};

  bool operator==(const PlayerRecord&) const = default;

  engine::Json ToJson() const;
  // Throws std::invalid_argument on a record that is not one.
  static PlayerRecord FromJson(const engine::Json& j);
};

engine::Json ToJsonArray(const std::vector<PlayerRecord>& records);

}  // namespace qw
