// Number parsing and number texts of Util, independent of the process locale.
#include <charconv>
#include <climits>
#include <cmath>

#include "foundation/Util.h"

namespace qw::Util {

namespace {

constexpr std::string_view kCurrency = "\xC2\xA4";  // '¤'

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number read from text: the value is digits x 10^exponent.
struct ParsedNumber {
  bool negative = false;
  std::string digits;  // significant digits, no leading zeros; empty for 0
  int64_t exponent = 0;
};

// Reads a number in any style: white space, a leading or trailing sign or
// parentheses, the currency sign once before or after, ',' separators in the
// integer part, a decimal point and an exponent.
std::optional<ParsedNumber> ParseNumber(std::string_view s) {
  ParsedNumber n;
  size_t i = 0;
  bool sign = false, paren = false, currency = false;
  // White space, one sign outside parentheses and the currency sign once
  // may stand on either side of the number.
  auto takeAround = [&] {
    char c = s[i];
    if (IsSpace(c)) {
      ++i;
    } else if ((c == '+' || c == '-') && !sign && !paren) {
      sign = true;
      n.negative = c == '-';
      ++i;
    } else if (!currency && s.substr(i, kCurrency.size()) == kCurrency) {
      currency = true;
      i += kCurrency.size();
    } else {
      return false;
    }
    return true;
  };

  while (i < s.size()) {
    if (s[i] == '(' && !sign && !paren) {
      paren = true;
      n.negative = true;
      ++i;
    } else if (!takeAround()) {
      break;
    }
  }

  bool anyDigit = false;
  int64_t fractionDigits = 0;
  auto addDigit = [&](char c) {
    anyDigit = true;
    if (n.digits.empty() && c == '0') return;
    n.digits += c;
  };
  while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && anyDigit))) {
    if (s[i] != ',') addDigit(s[i]);
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      // Zeros after the point still shift what follows.
      if (!n.digits.empty() || s[i] != '0') n.digits += s[i];
      anyDigit = true;
      ++fractionDigits;
      ++i;
    }
  }
  if (!anyDigit) return std::nullopt;
  // digits held only the significant part; leading fraction zeros count in
  // the exponent through fractionDigits.
  n.exponent = -fractionDigits;

  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    if (j < s.size() && IsDigit(s[j])) {
      int64_t e = 0;
      for (; j < s.size() && IsDigit(s[j]); ++j)
        if (e < 1'000'000'000) e = e * 10 + (s[j] - '0');
      n.exponent += expNegative ? -e : e;
      i = j;
    }
  }

  bool closed = false;
  while (i < s.size()) {
    if (s[i] == ')' && paren && !closed) {
      closed = true;
      ++i;
    } else if (!takeAround()) {
      return std::nullopt;
    }
  }
  if (paren != closed) return std::nullopt;
  return n;
}

// The integral value of the number, if it is integral and within
// [-maxNegative, maxPositive].
std::optional<int64_t> ToInteger(const ParsedNumber& n, int64_t maxPositive, int64_t maxNegative) {
  if (n.digits.empty()) return 0;
  std::string_view digits = n.digits;
  int64_t exponent = n.exponent;
  while (exponent < 0) {  // a fraction must be all zeros
    if (digits.empty()) return 0;
    if (digits.back() != '0') return std::nullopt;
    digits.remove_suffix(1);
    ++exponent;
  }
  if (digits.empty()) return 0;
  if (static_cast<int64_t>(digits.size()) + exponent > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  for (int64_t k = 0; k < exponent; ++k) value *= 10;
  if (n.negative) {
    if (value > maxNegative) return std::nullopt;
    return -value;
  }
  if (value > maxPositive) return std::nullopt;
  return value;
}

}  // namespace

int TryParseInt(std::string_view text) {
  auto n = ParseNumber(text);
  if (!n) return 0;
  auto v = ToInteger(*n, INT_MAX, -static_cast<int64_t>(INT_MIN));
  return v ? static_cast<int>(*v) : 0;
}

uint8_t TryParseByte(std::string_view text) {
  auto n = ParseNumber(text);
  if (!n) return 0;
  auto v = ToInteger(*n, 255, 0);
  return v ? static_cast<uint8_t>(*v) : 0;
}

float TryParseFloat(std::string_view text) {
  auto n = ParseNumber(text);
  if (!n || n->digits.empty()) return 0;
  std::string canonical = n->negative ? "-" : "";
  canonical += n->digits;
  canonical += 'e';
  canonical += std::to_string(n->exponent);
  float value = 0;
  auto [end, ec] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

std::string ToStringSafe(int value) { return std::to_string(value); }
std::string ToStringSafe(uint8_t value) { return std::to_string(value); }
std::string ToStringSafe(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

double RoundHalfEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

namespace {
// Whole percent of a fraction; out-of-range and NaN values are held to
// what an int can show.
long long PercentOf(float fraction) {
  double rounded = RoundHalfEven(fraction * 100.0f);
  if (std::isnan(rounded)) return 0;
  if (rounded > INT_MAX) return INT_MAX;
  if (rounded < INT_MIN) return INT_MIN;
  return static_cast<long long>(rounded);
}
}  // namespace

std::string ToPercent(float fraction) { return std::to_string(PercentOf(fraction)) + "%"; }
std::string ToPercent(uint8_t value) { return std::to_string(value) + "%"; }

std::string ToPercentColored(float fraction) {
  std::string text = fraction >= 0 ? "<color=#00ff00>" : "<color=#ff0000>";
  text += std::to_string(PercentOf(fraction));
  text += "%</color>";
  return text;
}

}  // namespace qw::Util
