// The wire encoding. Buffers owns the process-wide send and receive buffers
// (8 MiB each, made once, never moved), the one writer over the send buffer
// and the one reader over the receive buffer. A message is one id byte and
// its fields, little-endian, with no length or count: the transport packet's
// length is the message's length.
//
// Send: a message's definition (foundation/messages/) encoded into
// Buffers::writer from position 0, then Buffers::Message() handed to the
// transport. Receive: Buffers::Receive(packet bytes), then the id and the
// definition's fields from Buffers::reader; a read past the received length
// throws ReadError, which the dispatcher catches per message.
//
// MyWriter and MyReader also work over buffers of their own (streams inside
// messages, tests). Main thread only: one message is encoded and sent, or
// received and decoded, before the next starts.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "foundation/ClPacket.h"
#include "foundation/SizedArray.h"
#include "foundation/SvPacket.h"

namespace qw {

static_assert(std::endian::native == std::endian::little,
              "the wire is little-endian; add byte swaps for this target");
// Vectors, rotations and colours are copied as their floats in order.
static_assert(sizeof(engine::Vector2) == 8 && sizeof(engine::Vector3) == 12 &&
              sizeof(engine::Quaternion) == 16 && sizeof(engine::Color) == 16);
static_assert(std::is_trivially_copyable_v<engine::Vector3> &&
              std::is_trivially_copyable_v<engine::Quaternion> &&
              std::is_trivially_copyable_v<engine::Color>);

// A read past the end of the received message or a malformed length prefix.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A null argument, a SizedArray whose size does not fit its array, or a
// message that would not fit in the send buffer. Nothing is sent.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MyReader;

// Keeps the compiler from knowing a copy's size.
inline void HideSize(std::size_t& n) { asm("" : "+r"(n)); }

// Fields written without a check each into room the writer checked once
// (MyWriter::Claim): for senders of long runs of fixed-size records, such as
// position updates. Write exactly the bytes claimed.
class FieldWriter {
 public:
  void WriteInt32(std::int32_t v) { Put(&v, 4); }
  void WriteByte(std::uint8_t v) { *p_++ = v; }
  void WriteBoolean(bool v) { *p_++ = v ? 1 : 0; }
  void WriteSingle(float v) { Put(&v, 4); }
  void WriteVector2(const engine::Vector2& v) { Put(&v, 8); }
  void WriteVector3(const engine::Vector3& v) { Put(&v, 12); }
  void WriteQuaternion(const engine::Quaternion& q) { Put(&q, 16); }
  void WriteColor(const engine::Color& c) { Put(&c, 16); }
  // n bytes as they are: records whose memory is their wire form.
  void WriteBytes(const void* v, std::size_t n) { Put(v, n); }
  // The same for a long run: the library's copy, whatever the compiler
  // knows of n (it would copy a known size inline, more slowly).
  void WriteRun(const void* v, std::size_t n) {
    HideSize(n);
    Put(v, n);
  }
  // Bytes written so far.
  std::size_t Written() const { return static_cast<std::size_t>(p_ - begin_); }

 private:
  friend class Buffers;
  explicit FieldWriter(std::uint8_t* p) : begin_(p), p_(p) {}
  void Put(const void* v, std::size_t n) {
    std::memcpy(p_, v, n);
    p_ += n;
  }
  std::uint8_t* begin_;
  std::uint8_t* p_;
};

// Fields read without a check each from bytes the reader checked once
// (MyReader::Claim). Each read copies straight into the caller's field.
class FieldReader {
 public:
  void ReadInt32(std::int32_t& out) { Take(&out, 4); }
  void ReadByte(std::uint8_t& out) { out = *p_++; }
  void ReadBoolean(bool& out) { out = *p_++ != 0; }
  void ReadSingle(float& out) { Take(&out, 4); }
  void ReadVector2(engine::Vector2& out) { Take(&out, 8); }
  void ReadVector3(engine::Vector3& out) { Take(&out, 12); }
  void ReadQuaternion(engine::Quaternion& out) { Take(&out, 16); }
  void ReadColor(engine::Color& out) { Take(&out, 16); }
  // n bytes as they are: records whose memory is their wire form.
  void ReadBytes(void* out, std::size_t n) { Take(out, n); }
  // The same for a long run (see FieldWriter::WriteRun).
  void ReadRun(void* out, std::size_t n) {
    HideSize(n);
    Take(out, n);
  }

 private:
  friend class MyReader;
  explicit FieldReader(const std::uint8_t* p) : p_(p) {}
  void Take(void* v, std::size_t n) {
    std::memcpy(v, p_, n);
    p_ += n;
  }
  const std::uint8_t* p_;
};

class Buffers {
 public:
  static constexpr int bufferSize = 8388608;

  class MyWriter {
   public:
    constexpr explicit MyWriter(std::span<std::uint8_t> buffer)
        : data_(buffer.data()), capacity_(buffer.size()) {}

    void SeekZero() { pos_ = 0; }
    // The length of the message encoded so far.
    int Position() const { return static_cast<int>(pos_); }
    // Bytes 0 up to the position.
    std::span<const std::uint8_t> Written() const { return {data_, pos_}; }

    void WriteClPacket(ClPacket id) { WriteByte(static_cast<std::uint8_t>(id)); }

    void WriteInt32(std::int32_t v) { Put(&v, 4); }
    void WriteByte(std::uint8_t v) {
      Reserve(1);
      data_[pos_++] = v;
    }
    void WriteBoolean(bool v) { WriteByte(v ? 1 : 0); }
    void WriteSingle(float v) { Put(&v, 4); }
    void WriteInt64(std::int64_t v) { Put(&v, 8); }
    // Length as a 7-bit varint, then the UTF-8 bytes; an invalid sequence is
    // written as U+FFFD.
    void WriteString(std::string_view s);
    void WriteVector2(const engine::Vector2& v) { Put(&v, 8); }
    void WriteVector3(const engine::Vector3& v) { Put(&v, 12); }
    void WriteQuaternion(const engine::Quaternion& q) { Put(&q, 16); }
    void WriteColor(const engine::Color& c) { Put(&c, 16); }
    // The 32-bit size, then the first `size` bytes.
    void WriteSizedArray(const SizedArray& a);
    // The 32-bit length, then every byte.
    void WriteByteArray(std::span<const std::uint8_t> bytes);
    // Checks room for n bytes once and moves the position past them; the
    // caller fills exactly those n bytes through the FieldWriter.
    FieldWriter Claim(std::size_t n) {
      Reserve(n);
      FieldWriter f(data_ + pos_);
      pos_ += n;
      return f;
    }
    // Raw bytes without a count (replaying a stored message).
    void WriteBytes(std::span<const std::uint8_t> bytes) { Put(bytes.data(), bytes.size()); }

    // Writes each argument with the encoder of its type. Encoded: 32-bit
    // signed integers, unsigned char (byte), bool, float, 64-bit signed
    // integers, text, Vector2, Vector3, Quaternion, Color, SizedArray, byte
    // vectors and spans, and optionals of these. Any other type
    // (16-bit and unsigned integers, signed char, char, double, enumerations,
    // other pointers) does not compile: convert it to a wire type first.
    // A null pointer or empty optional throws WriteError.
    template <class... A>
    void WriteObject(const A&... args) {
      (WriteArg(args), ...);
    }

   private:
    template <class T>
    void WriteArg(const T& v);

    void Reserve(std::size_t n) {
      if (capacity_ - pos_ < n) Overflow(n);
    }
    void Put(const void* p, std::size_t n) {
      Reserve(n);
      // An empty array may have no storage; memcpy must not see its null.
      if (n) std::memcpy(data_ + pos_, p, n);
      pos_ += n;
    }
    [[noreturn]] void Overflow(std::size_t n) const;

    std::uint8_t* data_;
    std::size_t capacity_;
    std::size_t pos_ = 0;
  };

  static MyWriter writer;
  static MyReader reader;

  // Bytes 0 up to the writer's position: the message just encoded.
  static std::span<const std::uint8_t> Message() { return writer.Written(); }

  template <class... A>
  static void WriteObject(const A&... args) {
    writer.WriteObject(args...);
  }

  // Copies a received packet to the start of the receive buffer and rewinds
  // the reader over exactly its length. A packet larger than the buffer is
  // dropped with a "[NET]" log line and gives false.
  static bool Receive(std::span<const std::uint8_t> packet);

 private:
  static void DropOversized(std::size_t size);

 public:
  static std::uint8_t writeBuffer[bufferSize];
  static std::uint8_t readBuffer[bufferSize];
};

using MyWriter = Buffers::MyWriter;

class MyReader {
 public:
  // Reads the whole buffer (a stream held in memory); maxSendLimit, the
  // largest byte-array count accepted, is half the buffer.
  constexpr explicit MyReader(std::span<const std::uint8_t> buffer)
      : MyReader(buffer, buffer.size()) {}
  // Reads the first `length` bytes of the buffer.
  constexpr MyReader(std::span<const std::uint8_t> buffer, std::size_t length)
      : data_(buffer.data()),
        capacity_(buffer.size()),
        length_(length <= buffer.size() ? length : buffer.size()),
        maxSendLimit(static_cast<std::int64_t>(buffer.size() / 2)) {}
  // The same with the largest byte-array count given (a message held
  // outside the receive buffer, read with the receive buffer's limit).
  constexpr MyReader(std::span<const std::uint8_t> buffer, std::size_t length,
                     std::int64_t maxSendLimit)
      : data_(buffer.data()),
        capacity_(buffer.size()),
        length_(length <= buffer.size() ? length : buffer.size()),
        maxSendLimit(maxSendLimit) {}

  // The received message's length; reads never go past it.
  void SetLength(std::size_t length) {
    length_ = length <= capacity_ ? length : capacity_;
    if (pos_ > length_) pos_ = length_;
  }
  int Length() const { return static_cast<int>(length_); }
  void SeekZero() { pos_ = 0; }
  int Position() const { return static_cast<int>(pos_); }
  int Remaining() const { return static_cast<int>(length_ - pos_); }

  ClPacket ReadClPacket() { return static_cast<ClPacket>(ReadByte()); }
  SvPacket ReadSvPacket() { return static_cast<SvPacket>(ReadByte()); }

  std::int32_t ReadInt32() { return Get<std::int32_t>(); }
  std::uint8_t ReadByte() {
    Need(1);
    return data_[pos_++];
  }
  // Any non-zero byte is true.
  bool ReadBoolean() { return ReadByte() != 0; }
  float ReadSingle() { return Get<float>(); }
  // Invalid UTF-8 comes back as U+FFFD.
  std::string ReadString();
  // x and y; z is 0.
  engine::Vector3 ReadVector2() {
    engine::Vector3 v;
    Take(&v, 8);
    return v;
  }
  engine::Vector3 ReadVector3() { return Get<engine::Vector3>(); }
  engine::Quaternion ReadQuaternion() { return Get<engine::Quaternion>(); }
  engine::Color ReadColor() { return Get<engine::Color>(); }
  // Checks that n more bytes were received (else ReadError) and moves the
  // position past them; the caller reads exactly those n bytes.
  FieldReader Claim(std::size_t n) {
    Need(n);
    FieldReader f(data_ + pos_);
    pos_ += n;
    return f;
  }
  // A 32-bit count, then that many bytes. A count outside 0 to maxSendLimit
  // logs "[NET] Read size invalid: {0}/{1}" and gives no array, leaving the
  // position just behind the count.
  std::optional<std::vector<std::uint8_t>> ReadBytesAndSize();

 private:
  template <class T>
  T Get() {
    T v;
    Take(&v, sizeof(T));
    return v;
  }
  void Need(std::size_t n) const {
    if (length_ - pos_ < n) PastEnd(n);
  }
  void Take(void* p, std::size_t n) {
    Need(n);
    std::memcpy(p, data_ + pos_, n);
    pos_ += n;
  }
  [[noreturn]] void PastEnd(std::size_t n) const;

  const std::uint8_t* data_;
  std::size_t capacity_;
  std::size_t length_;
  std::size_t pos_ = 0;

 public:
  const std::int64_t maxSendLimit;
};

// ---- argument encoders --------------------------------------------------

namespace wire_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
constexpr bool kIsInt32 = std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 4 &&
                          !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
                          !std::is_same_v<T, char32_t>;
template <class T>
constexpr bool kIsInt64 = std::is_integral_v<T>&& std::is_signed_v<T> && sizeof(T) == 8;
template <class T>
constexpr bool kIsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                         std::is_same_v<T, const char*> || std::is_same_v<T, char*>;
template <class T>
constexpr bool kIsCharArray =
    std::is_array_v<T>&& std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>;
template <class T>
constexpr bool kIsByteArray =
    std::is_same_v<T, std::vector<std::uint8_t>> ||
    std::is_same_v<T, std::span<const std::uint8_t>> || std::is_same_v<T, std::span<std::uint8_t>>;

// Whether MyWriter::WriteObject has an encoder for T.
template <class T>
struct Encodable;
template <class T>
constexpr bool kEncodable = Encodable<std::remove_cv_t<T>>::value;
template <class T>
struct Encodable
    : std::bool_constant<std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, bool> ||
                         std::is_same_v<T, unsigned char> || kIsInt32<T> || kIsInt64<T> ||
                         std::is_same_v<T, float> || kIsCharArray<T> || kIsText<T> ||
                         std::is_same_v<T, engine::Vector2> || std::is_same_v<T, engine::Vector3> ||
                         std::is_same_v<T, engine::Quaternion> ||
                         std::is_same_v<T, engine::Color> || std::is_same_v<T, SizedArray> ||
                         kIsByteArray<T>> {};
template <class T>
struct Encodable<std::optional<T>> : std::bool_constant<kEncodable<T>> {};

}  // namespace wire_detail

template <class T>
void Buffers::MyWriter::WriteArg(const T& v) {
  using U = std::remove_cv_t<T>;
  using namespace wire_detail;
  static_assert(kEncodable<U>, "the wire has no encoder for this type; convert it to one first");
  if constexpr (std::is_same_v<U, std::nullptr_t>) {
    throw WriteError("argument without a value");
  } else if constexpr (IsOptional<U>::value) {
    if (!v) throw WriteError("argument without a value");
    WriteArg(*v);
  } else if constexpr (std::is_same_v<U, bool>) {
    WriteBoolean(v);
  } else if constexpr (std::is_same_v<U, unsigned char>) {
    WriteByte(v);
  } else if constexpr (kIsInt32<U>) {
    WriteInt32(v);
  } else if constexpr (kIsInt64<U>) {
    WriteInt64(v);
  } else if constexpr (std::is_same_v<U, float>) {
    WriteSingle(v);
  } else if constexpr (kIsCharArray<U>) {
    WriteString(std::string_view(v));
  } else if constexpr (kIsText<U>) {
    if constexpr (std::is_pointer_v<U>) {
      if (v == nullptr) throw WriteError("argument without a value");
    }
    WriteString(v);
  } else if constexpr (std::is_same_v<U, engine::Vector2>) {
    WriteVector2(v);
  } else if constexpr (std::is_same_v<U, engine::Vector3>) {
    WriteVector3(v);
  } else if constexpr (std::is_same_v<U, engine::Quaternion>) {
    WriteQuaternion(v);
  } else if constexpr (std::is_same_v<U, engine::Color>) {
    WriteColor(v);
  } else if constexpr (std::is_same_v<U, SizedArray>) {
    WriteSizedArray(v);
  } else if constexpr (kIsByteArray<U>) {
    WriteByteArray(v);
  }
}

inline bool Buffers::Receive(std::span<const std::uint8_t> packet) {
  if (packet.size() > static_cast<std::size_t>(bufferSize)) [[unlikely]] {
    DropOversized(packet.size());
    return false;
  }
  if (!packet.empty()) std::memmove(readBuffer, packet.data(), packet.size());
  reader.SetLength(packet.size());
  reader.SeekZero();
  return true;
}

}  // namespace qw
