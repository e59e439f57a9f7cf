// Builds expected message bytes field by field: little-endian like the
// wire, Be* for the big-endian elements of state blobs. A test derives its
// own builder from it (Self) to add records of its own.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"

namespace qw::test {

template <class Self>
struct ByteBuilder {
  std::vector<uint8_t> b;
  ByteBuilder() = default;
  explicit ByteBuilder(ClPacket id) { b.push_back(static_cast<uint8_t>(id)); }

  Self& Int(int32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return self();
  }
  Self& Float(float v) { return Int(std::bit_cast<int32_t>(v)); }
  Self& BeInt(int32_t v) {
    for (int i = 3; i >= 0; --i)
      b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return self();
  }
  Self& BeFloat(float v) { return BeInt(std::bit_cast<int32_t>(v)); }
  Self& Byte(uint8_t v) {
    b.push_back(v);
    return self();
  }
  // A short text: its length byte, then its bytes.
  Self& Str(const std::string& s) {
    Byte(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return self();
  }
  Self& Vec(engine::Vector3 v) { return Float(v.x).Float(v.y).Float(v.z); }
  Self& Rot(engine::Quaternion q) { return Float(q.x).Float(q.y).Float(q.z).Float(q.w); }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace qw::test
