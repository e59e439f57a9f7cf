/*
 * Converts between record fields and their text forms: date-times, float arrays and whole-number
 * object keys. The readers throw FieldError for input they reject instead of supplying a default.
 * FormatDateTime writes UTC with milliseconds while ParseDateTime takes other offsets and finer
 * fractions, so a round trip keeps the moment to the millisecond but not the offset.
 */
#include "server/RecordJson.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace qw {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives day 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool Digits(const std::string& s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  auto r = std::from_chars(s.data() + at, s.data() + at + n, out);
  // Conversion may stop early, so the end is compared too: "1x" with n 2 fails.
  return r.ec == std::errc() && r.ptr == s.data() + at + n;
}

}  // namespace

std::string FormatDateTime(DateTime t) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Rounds down rather than toward zero, keeping millis in 0 to 999 before 1970: -1 ms gives secs
  // -1 and millis 999.
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  int millis = static_cast<int>(ms - secs * 1000);
  std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}+00:00", tm.tm_year + 1900,
                     tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

DateTime ParseDateTime(const std::string& s) {
  int year, month, day, hour, minute, second;
  auto is = [&s](size_t i, char c) { return i < s.size() && s[i] == c; };
  if (!(Digits(s, 0, 4, year) && is(4, '-') && Digits(s, 5, 2, month) && is(7, '-') &&
        Digits(s, 8, 2, day) && (is(10, 'T') || is(10, ' ')) && Digits(s, 11, 2, hour) &&
        is(13, ':') && Digits(s, 14, 2, minute) && is(16, ':') && Digits(s, 17, 2, second)) ||
      month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    throw FieldError("not a date-time: \"" + s + "\"");
  size_t at = 19;
  int64_t nanos = 0;
  if (at < s.size() && s[at] == '.') {
    ++at;
    int64_t scale = 100000000;
    size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      // ".25" adds 200000000 and 50000000. After nine digits scale is 0, and further digits are
      // consumed but ignored.
      if (scale > 0) nanos += (s[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == start) throw FieldError("not a date-time: \"" + s + "\"");
  }
  int offsetMinutes = 0;
  if (at < s.size() && s[at] == 'Z') {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh, om;
    if (!Digits(s, at + 1, 2, oh) || !is(at + 3, ':') || !Digits(s, at + 4, 2, om))
      throw FieldError("not a date-time: \"" + s + "\"");
    // "+02:00" gives 120, which is subtracted below, so 12:00 becomes 10:00 UTC.
    offsetMinutes = (oh * 60 + om) * (s[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    throw FieldError("date-time without offset: \"" + s + "\"");
  }
  if (at != s.size()) throw FieldError("not a date-time: \"" + s + "\"");
  int64_t secs =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
      hour * 3600 + minute * 60 + second - offsetMinutes * 60;
  using namespace std::chrono;
  return DateTime(duration_cast<system_clock::duration>(seconds(secs) + nanoseconds(nanos)));
}

void RecordJson::ReadFloats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n)
    throw FieldError("expected an array of " + std::to_string(n) + " numbers");
  for (size_t i = 0; i < n; ++i) Read(j[i], out[i]);
}

Json RecordJson::ParseIntKey(const std::string& key) {
  int64_t v = 0;
  auto r = std::from_chars(key.data(), key.data() + key.size(), v);
  // The end check rejects "12a", and the error code catches values beyond 64 bits.
  if (key.empty() || r.ec != std::errc() || r.ptr != key.data() + key.size())
    throw FieldError("key \"" + key + "\" is not a whole number");
  return Json(v);
}

}  // namespace qw
