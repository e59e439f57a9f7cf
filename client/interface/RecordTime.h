// The times of the records a server sends (ISO 8601 text with its offset):
// shown as "d/M/yy HH:mm" on the clock of that offset, so a join at
// 09:07+02:00 shows 09:07 wherever the client is. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/io/Json.h"

namespace qw {

// None when the text is not such a time.
std::optional<std::string> FormatRecordTime(std::string_view iso);
// The moment of the text, for ordering records; none when it does not read.
std::optional<long long> RecordTimeMilliseconds(std::string_view iso);

// A record's member of that kind; none when it is missing or of another
// kind (the record is then skipped by its list).
std::optional<std::string> RecordString(const engine::Json& record, const char* key);
std::optional<int> RecordInt(const engine::Json& record, const char* key);
std::optional<bool> RecordBool(const engine::Json& record, const char* key);

}  // namespace qw
