#include "client/interface/RecordTime.h"

#include <chrono>
#include <limits>

#include "engine/time/DateTime.h"
#include "foundation/Util.h"

namespace qw {

namespace {

// The offset the text ends with, in minutes east of UTC; the text has
// already read as a time, so it ends in "Z" or "+hh:mm".
int OffsetMinutes(std::string_view iso) {
  if (iso.empty() || iso.back() == 'Z' || iso.back() == 'z' || iso.size() < 6) return 0;
  const std::string_view o = iso.substr(iso.size() - 6);
  const int minutes = ((o[1] - '0') * 10 + (o[2] - '0')) * 60 + (o[4] - '0') * 10 + (o[5] - '0');
  return o[0] == '-' ? -minutes : minutes;
}

}  // namespace

std::optional<std::string> FormatRecordTime(std::string_view iso) {
  const auto t = engine::ParseDateTime(iso);
  if (!t) return std::nullopt;
  return Util::FormatTime(*t + std::chrono::minutes{OffsetMinutes(iso)});
}

std::optional<long long> RecordTimeMilliseconds(std::string_view iso) {
  const auto t = engine::ParseDateTime(iso);
  if (!t) return std::nullopt;
  using namespace std::chrono;
  return duration_cast<milliseconds>(t->time_since_epoch()).count();
}

std::optional<std::string> RecordString(const engine::Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int> RecordInt(const engine::Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || !it->is_number_integer()) return std::nullopt;
  const auto v = it->get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(v);
}

std::optional<bool> RecordBool(const engine::Json& record, const char* key) {
  if (!record.is_object()) return std::nullopt;
  auto it = record.find(key);
  if (it == record.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace qw
