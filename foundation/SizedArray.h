// A byte array of which only the first `size` bytes are sent. Same wire form
// as a byte array: the 32-bit count, then the bytes. Plain data; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace qw {

struct SizedArray {
  std::int32_t size = 0;
  std::vector<std::uint8_t> array;

  SizedArray() = default;
  SizedArray(std::vector<std::uint8_t> a, std::int32_t n) : size(n), array(std::move(a)) {}
  explicit SizedArray(std::vector<std::uint8_t> a)
      : size(static_cast<std::int32_t>(a.size())), array(std::move(a)) {}
};

}  // namespace qw
