// The two server lists the client keeps between runs: favourites (no two
// equal, in the order they were added) and the servers joined most recently
// (oldest first, at most 32, no two equal), in one JSON file in the per-user
// folder. The client manager reads it once at start-up; the server browser
// rewrites it whole after every change. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ServerAddress.h"

namespace qw {

struct PersistentSettings {
  static constexpr std::size_t kHistoryLimit = 32;

  std::vector<ServerAddress> favorites;
  std::vector<ServerAddress> history;

  // No change when it is a favourite already.
  void AddFavorite(const ServerAddress& address);
  void RemoveFavorite(const ServerAddress& address);
  // Moves an equal entry to the end (or appends), then drops the oldest
  // beyond the limit.
  void AddHistory(const ServerAddress& address);

  // Indented JSON: {"favorites": [...], "history": [...]}, each entry
  // {"ip": text, "port": 0-65535}.
  std::string ToJsonText() const;
  // None for text that is not that form (null, an empty file, bad JSON).
  static std::optional<PersistentSettings> FromJsonText(std::string_view text);

  // The file's lists, or empty lists when it is missing or unusable.
  static PersistentSettings Read(const std::filesystem::path& file);
  // Replaces the file in one write; false when it cannot be written.
  bool Write(const std::filesystem::path& file) const;
};

}  // namespace qw
