// Date and time texts of Util. Times are UTC from the program's wall clock.
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "foundation/Util.h"

namespace qw::Util {

DateTime CurrentTime() { return engine::Time::Get().WallNow(); }

std::string FormattedTime() { return FormatTime(CurrentTime()); }

std::string FormatTime(DateTime time) {
  using namespace std::chrono;
  auto day = floor<days>(time);
  year_month_day date{day};
  hh_mm_ss clock{floor<minutes>(time - day)};
  int year = static_cast<int>(date.year()) % 100;
  if (year < 0) year += 100;
  return fmt::format("{}/{}/{:02} {:02}:{:02}", static_cast<unsigned>(date.day()),
                     static_cast<unsigned>(date.month()), year, clock.hours().count(),
                     clock.minutes().count());
}

std::string TimeStringFromSeconds(double seconds) {
  // A span too large for milliseconds in 64 bits (or not a number) has no
  // meaningful minutes; show zero rather than fail.
  double ms = std::round(seconds * 1000.0);
  if (!std::isfinite(ms) || std::fabs(ms) >= 9.0e18) return "00:00";
  auto total = static_cast<long long>(ms);
  long long hours = total / 3600000;
  long long minutes = total / 60000 % 60;
  long long secs = total / 1000 % 60;
  auto part = [](long long v) {
    return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
  };
  // Whole hours lead only when there are some: a one-hour jail is not 00:00.
  const std::string rest = part(minutes) + ":" + part(secs);
  return hours != 0 ? part(hours) + ":" + rest : rest;
}

}  // namespace qw::Util
