/*
 * Turns one JSON value into compact text by walking it depth first, and cuts a map text into line
 * views. MapLine::Write calls itself for nested values and leaves strings and numbers to the two
 * helpers. Everything is appended to the caller's buffer, which is never cleared, so text already
 * there stays in front.
 */
#include "world/MapLine.h"

#include <charconv>
#include <cmath>

namespace qw {

namespace {

void WriteString(std::string_view s, std::string& out) {
  out.push_back('"');
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (u < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out.push_back(hex[u >> 4]);
          out.push_back(hex[u & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

template <class T>
void WriteNumber(T v, std::string& out) {
  // to_chars adds no terminator, so the append stops at r.ptr. 32 bytes is enough: the longest
  // 64-bit integer takes 20 characters.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void MapLine::Write(const engine::Json& value, std::string& out) {
  using T = engine::Json::value_t;
  switch (value.type()) {
    case T::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        WriteString(it.key(), out);
        out.push_back(':');
        Write(it.value(), out);
      }
      out.push_back('}');
      break;
    }
    case T::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : value) {
        if (!first) out.push_back(',');
        first = false;
        Write(e, out);
      }
      out.push_back(']');
      break;
    }
    case T::string:
      WriteString(value.get_ref<const std::string&>(), out);
      break;
    case T::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case T::number_integer:
      WriteNumber(value.get<int64_t>(), out);
      break;
    // Kept apart from the signed case because values above the int64_t maximum would not survive
    // it.
    case T::number_unsigned:
      WriteNumber(value.get<uint64_t>(), out);
      break;
    // Narrowing before printing is what keeps the text short: 0.1f held as a double would print as
    // 0.10000000149011612, but as a float it prints as 0.1.
    case T::number_float: {
      // Every float of a record is 32-bit; JSON has no text for NaN or
      // infinities, so those read back as the field's default.
      auto f = static_cast<float>(value.get<double>());
      if (std::isfinite(f))
        WriteNumber(f, out);
      else
        out += "null";
      break;
    }
    default:
      out += "null";
      break;
  }
}

// The views point into text, so its storage must outlive them. Empty lines in the middle are kept,
// so positions in the result match line numbers.
std::vector<std::string_view> MapLine::Split(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the second half of a CR LF pair: in "a\r\nb" the CR at 1 ends "a", i moves to 2
    // and start becomes 3, so no empty line appears between "a" and "b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace qw
