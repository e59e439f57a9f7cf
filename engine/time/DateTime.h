// The program's one date-time text: ISO 8601 in UTC with its offset and
// milliseconds, "2026-12-27T11:54:22.123+00:00". Used in JSON, the database
// and on the wire. Any thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qw::engine {

using WallTime = std::chrono::system_clock::time_point;

std::string FormatDateTime(WallTime t);
// Reads the text above; also "Z", any offset and 0-9 fraction digits.
std::optional<WallTime> ParseDateTime(std::string_view text);

}  // namespace qw::engine
