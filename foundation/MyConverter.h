// Big-endian conversion of the 4-byte elements of the state blobs carried
// inside messages (inventories, shops, riders, animator state, a player's
// attachments, wearables, offenses and health). Every element is 4 bytes,
// most significant first, booleans included. Results are the one shared
// 4-byte buffer, overwritten by the next conversion: copy them into the blob
// at once. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qw {

// Byte sizes of blob elements.
struct Sizes {
  static constexpr int Float = 4;
  static constexpr int Int = 4;
  static constexpr int Byte = 1;
};

class MyConverter {
 public:
  using Bytes = std::array<std::uint8_t, 4>;

  // array[i] goes to buffer[3 - i]; bytes the array does not reach keep what
  // the previous conversion left. More than 4 bytes is an error.
  static const Bytes& Reverse(std::span<const std::uint8_t> array);
  static const Bytes& GetBytes(std::int32_t value);
  static const Bytes& GetBytes(float value);
  // Sets only buffer[3]; buffer[0] to [2] keep the previous conversion's bytes.
  static const Bytes& GetBytes(bool value);
  static std::int32_t ToInt32(std::span<const std::uint8_t, 4> bytes);
  static float ToSingle(std::span<const std::uint8_t, 4> bytes);
  // True when the last byte is non-zero; the first three are not looked at.
  static bool ToBool(std::span<const std::uint8_t, 4> bytes);

  static Bytes buffer;
};

}  // namespace qw
