// Name lookup for the message-id enumerations: a table row per value, an
// empty name for a value past the table (a byte from the network).
// Plain data; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw {

template <class Enum, class Table>
std::string_view EnumName(const Table& names, Enum id) {
  auto i = static_cast<std::size_t>(id);
  return i < names.size() ? names[i] : std::string_view{};
}

// The name, or the number for a value that has none.
template <class Enum, class Table>
std::string EnumText(const Table& names, Enum id) {
  std::string_view n = EnumName(names, id);
  return n.empty() ? std::to_string(static_cast<int>(id)) : std::string(n);
}

}  // namespace qw
