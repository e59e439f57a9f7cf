#include "foundation/MyConverter.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace qw {

MyConverter::Bytes MyConverter::buffer = {};

const MyConverter::Bytes& MyConverter::Reverse(std::span<const std::uint8_t> array) {
  if (array.size() > buffer.size())
    throw std::out_of_range("MyConverter::Reverse: more than 4 bytes");
  for (std::size_t i = 0; i < array.size(); ++i) buffer[3 - i] = array[i];
  return buffer;
}

const MyConverter::Bytes& MyConverter::GetBytes(std::int32_t value) {
  auto u = std::bit_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (24 - 8 * i));
  return buffer;
}

const MyConverter::Bytes& MyConverter::GetBytes(float value) {
  return GetBytes(std::bit_cast<std::int32_t>(value));
}

const MyConverter::Bytes& MyConverter::GetBytes(bool value) {
  buffer[3] = value ? 1 : 0;
  return buffer;
}

std::int32_t MyConverter::ToInt32(std::span<const std::uint8_t, 4> bytes) {
  Reverse(bytes);  // buffer now holds the value little-endian
  std::uint32_t u = std::uint32_t(buffer[0]) | std::uint32_t(buffer[1]) << 8 |
                    std::uint32_t(buffer[2]) << 16 | std::uint32_t(buffer[3]) << 24;
  return std::bit_cast<std::int32_t>(u);
}

float MyConverter::ToSingle(std::span<const std::uint8_t, 4> bytes) {
  return std::bit_cast<float>(ToInt32(bytes));
}

bool MyConverter::ToBool(std::span<const std::uint8_t, 4> bytes) { return bytes[3] != 0; }

}  // namespace qw
