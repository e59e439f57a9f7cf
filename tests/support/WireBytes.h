// What raw ENet clients in tests send and receive: a received message's
// bytes with its id and a reader past the id, and a request written with
// the wire's own writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/SvPacket.h"

namespace qw::test {

struct Message {
  std::vector<std::uint8_t> bytes;
  ClPacket id() const { return static_cast<ClPacket>(bytes.at(0)); }
  MyReader Fields() const {
    MyReader r{std::span<const std::uint8_t>(bytes)};
    r.ReadByte();
    return r;
  }
};

class Out {
 public:
  explicit Out(SvPacket id) : w_(buffer_) { w_.WriteByte(static_cast<std::uint8_t>(id)); }
  Out& Byte(std::uint8_t v) { return w_.WriteByte(v), *this; }
  Out& Int(std::int32_t v) { return w_.WriteInt32(v), *this; }
  Out& Bool(bool v) { return w_.WriteBoolean(v), *this; }
  Out& Text(const std::string& v) { return w_.WriteString(v), *this; }
  Out& Float(float v) { return w_.WriteSingle(v), *this; }
  Out& Vector(const engine::Vector3& v) { return w_.WriteVector3(v), *this; }
  Out& Rotation(const engine::Quaternion& q) { return w_.WriteQuaternion(q), *this; }
  Out& Array(const std::vector<std::uint8_t>& v) { return w_.WriteByteArray(v), *this; }
  std::vector<std::uint8_t> Bytes() const { return {w_.Written().begin(), w_.Written().end()}; }

 private:
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(4096);
  MyWriter w_;
};

}  // namespace qw::test
