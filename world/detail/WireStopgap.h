// Stand-in for the wire writer and reader, which are being built in
// parallel: the same operation names and encodings over a byte vector and a
// bounded span. Goes once the real ones land; RecordWriter and RecordReader
// then name those.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace qw {

// Writes values one after another into a growing byte vector and reads them back from a span. No
// type tags are stored, so the reader must make its calls in the writer's order. Numbers are
// copied in the machine's own byte order; strings and byte arrays carry a length first. Each read
// checks the set length before it touches the data and throws ReadError when too little is left.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

class StreamWriter {
 public:
  void SeekZero() { bytes_.clear(); }
  int Position() const { return static_cast<int>(bytes_.size()); }
  // A view into the vector, valid only until the next write or SeekZero.
  std::span<const uint8_t> Written() const { return bytes_; }
  void WriteInt32(int32_t v) { Put(&v, 4); }
  void WriteByte(uint8_t v) { bytes_.push_back(v); }
  void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
  void WriteSingle(float v) { Put(&v, 4); }
  void WriteString(std::string_view s) {
    auto n = static_cast<uint32_t>(s.size());
    // Seven bits a byte, lowest first, the top bit meaning more follow: 300 becomes 0xAC, 0x02.
    while (n >= 0x80) {
      WriteByte(static_cast<uint8_t>(n | 0x80));
      n >>= 7;
    }
    WriteByte(static_cast<uint8_t>(n));
    Put(s.data(), s.size());
  }
  void WriteVector3(const engine::Vector3& v) {
    float f[3] = {v.x, v.y, v.z};
    Put(f, 12);
  }
  void WriteQuaternion(const engine::Quaternion& q) {
    float f[4] = {q.x, q.y, q.z, q.w};
    Put(f, 16);
  }
  void WriteByteArray(std::span<const uint8_t> b) {
    WriteInt32(static_cast<int32_t>(b.size()));
    Put(b.data(), b.size());
  }

 private:
  void Put(const void* p, size_t n) {
    auto* c = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
  }
  std::vector<uint8_t> bytes_;
};

class StreamReader {
 public:
  explicit StreamReader(std::span<const uint8_t> data) : data_(data) {}
  // The length starts at 0, so nothing can be read before this call. Need checks against it and
  // not the span, so n must not exceed the span's size.
  void SetLength(size_t n) { length_ = n; }
  int Position() const { return static_cast<int>(pos_); }
  int Length() const { return static_cast<int>(length_); }
  int Remaining() const { return static_cast<int>(length_ - pos_); }
  int32_t ReadInt32() { return Get<int32_t>(); }
  uint8_t ReadByte() {
    Need(1);
    return data_[pos_++];
  }
  bool ReadBoolean() { return ReadByte() != 0; }
  float ReadSingle() { return Get<float>(); }
  std::string ReadString() {
    uint32_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Five bytes, at shifts 0 to 28, cover 32 bits; a sixth is refused.
      if (shift > 28) throw ReadError("string length prefix too long");
      uint8_t b = ReadByte();
      n |= static_cast<uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    Need(n);
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // Braces evaluate left to right, which keeps the reads in stream order.
  engine::Vector3 ReadVector3() { return {ReadSingle(), ReadSingle(), ReadSingle()}; }
  engine::Quaternion ReadQuaternion() { return {ReadSingle(), ReadSingle(), ReadSingle(), ReadSingle()}; }
  std::optional<std::vector<uint8_t>> ReadBytesAndSize() {
    int32_t n = ReadInt32();
    // A negative or too large count gives nullopt with its four bytes already consumed; a count of
    // 0 gives an empty vector.
    if (n < 0 || n > maxSendLimit) return std::nullopt;
    Need(static_cast<size_t>(n));
    std::vector<uint8_t> out(data_.begin() + pos_, data_.begin() + pos_ + n);
    pos_ += n;
    return out;
  }
  const int64_t maxSendLimit = 4194304;

 private:
  template <class T>
  T Get() {
    T v;
    Need(sizeof v);
    std::memcpy(&v, data_.data() + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }
  void Need(size_t n) const {
    // Subtracting instead of adding n to the position avoids overflow for a huge n, but relies on
    // pos_ never passing length_.
    if (length_ - pos_ < n) throw ReadError("read past the end of the stream");
  }
  std::span<const uint8_t> data_;
  size_t length_ = 0;
  size_t pos_ = 0;
};

}  // namespace detail

using RecordWriter = detail::StreamWriter;
using RecordReader = detail::StreamReader;

}  // namespace qw
