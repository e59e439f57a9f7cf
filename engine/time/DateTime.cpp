/*
 * Writes and reads the date-time text field by field. The writer rounds down to whole
 * milliseconds, so finer ticks don't survive a round trip. The reader walks the text once with a
 * shared index, checks the shape before the calendar and clock ranges, and returns nothing on a
 * mismatch.
 */
#include "engine/time/DateTime.h"

#include <cstdio>

namespace qw::engine {

std::string FormatDateTime(WallTime t) {
  using namespace std::chrono;
  // floor rounds towards the past even before 1970, where a plain cast would round towards zero:
  // half a millisecond before the epoch becomes 23:59:59.999 of the previous day, so the time of
  // day is never negative.
  auto ms = floor<milliseconds>(t);
  auto day = floor<days>(ms);
  year_month_day ymd{day};
  hh_mm_ss<milliseconds> tod{ms - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03d+00:00", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), int(tod.hours().count()),
                int(tod.minutes().count()), int(tod.seconds().count()),
                int(tod.subseconds().count()));
  return text;
}

std::optional<WallTime> ParseDateTime(std::string_view s) {
  using namespace std::chrono;
  std::size_t i = 0;
  auto number = [&](int digits, int& out) {
    out = 0;
    for (int k = 0; k < digits; ++k, ++i) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  auto expect = [&](char c) { return i < s.size() && s[i++] == c; };
  int y, mo, d, h, mi, sec;
  if (!number(4, y) || !expect('-') || !number(2, mo) || !expect('-') || !number(2, d) ||
      !expect('T') || !number(2, h) || !expect(':') || !number(2, mi) || !expect(':') ||
      !number(2, sec))
    return std::nullopt;
  std::int64_t fractionNs = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    int digits = 0;
    std::int64_t scale = 100000000;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits past the ninth are read but dropped. ".12" adds 100000000 and then 20000000
      // nanoseconds.
      if (digits < 9) fractionNs += (s[i] - '0') * scale, scale /= 10;
      ++digits, ++i;
    }
    if (digits == 0) return std::nullopt;
  }
  int offsetMinutes = 0;
  if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
    ++i;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i++] == '-' ? -1 : 1;
    int oh, om;
    if (!number(2, oh) || !expect(':') || !number(2, om) || oh > 23 || om > 59) return std::nullopt;
    offsetMinutes = sign * (oh * 60 + om);
  } else {
    return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  // Refuses dates such as 30 February, and also a leap second written as :60.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
  // Subtracting the offset gives UTC: 12:00 with +02:00 has an offset of 120 minutes and becomes
  // 10:00.
  auto t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{sec} - minutes{offsetMinutes};
  return time_point_cast<system_clock::duration>(t + nanoseconds{fractionNs});
}

}  // namespace qw::engine
