// Messages as definitions: each message is one struct with its id (kId, a
// ClPacket for what a client receives, an SvPacket for what a server
// receives) and its fields listed once, in wire order, in
//   template <class V> void Fields(V& v) { v(a, b, c); }
// The writer (Encode), the reader (Read, Decode) and the tests all walk
// that one list, so a field can't be added to one side only. A message
// that ends in a run of records (ActivateEntity, UpdateSmooth, ...)
// defines its head and a record struct with Fields of its own; records
// are written with Append and read with Read until nothing remains, or a
// known number at once with AppendRun and ReadRun. A definition whose
// fields all have a fixed size is checked against the buffer once, and
// one whose memory is its wire bytes (CopiedWhole) is copied whole.
//
// Field types (msg::Field): the wire types of MyWriter::WriteObject
// (int32_t, uint8_t, bool, float, Vector3, Quaternion, Color, SizedArray),
// and the three below, which borrow on the write side (writing never
// allocates) and own what they read:
//   Text      a string (a view of the caller's text when written)
//   TextList  a 32-bit count, then that many strings
//   Bytes     a 32-bit count, then that many bytes
// A field of any other type (a double, an int16, an enumeration) does not
// compile: convert it to a wire type in the record. Entity records are one
// such record per level of the entity's class (ToClient.h).
// Main thread only, like the buffers they write to and read from.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Buffers.h"
#include "foundation/MasterPacket.h"

namespace qw::msg {

// A message the client receives, or one the server receives.
template <class M>
concept ClMessage = std::same_as<std::remove_cv_t<decltype(M::kId)>, ClPacket>;
template <class M>
concept SvMessage = std::same_as<std::remove_cv_t<decltype(M::kId)>, SvPacket>;
// One the master server receives.
template <class M>
concept MasterMessage = std::same_as<std::remove_cv_t<decltype(M::kId)>, MasterPacket>;
template <class M>
concept Message = ClMessage<M> || SvMessage<M> || MasterMessage<M>;

// Text: written from a view the caller keeps alive until the message is
// written; read into storage of its own.
class Text {
 public:
  Text() = default;
  Text(std::string_view s) : view_(s) {}
  Text(const std::string& s) : view_(s) {}
  // A null pointer has no text to send (WriteError), as with WriteObject.
  Text(const char* s) : view_(s ? s : throw WriteError("argument without a value")) {}
  // A temporary string would be gone before the message is written.
  Text(std::string&&) = delete;
  Text(const Text& o) { *this = o; }
  Text(Text&& o) noexcept { *this = std::move(o); }
  Text& operator=(const Text& o) {
    if (this == &o) return *this;
    owned_ = o.owned_;
    view_ = o.owns_ ? std::string_view(owned_) : o.view_;
    owns_ = o.owns_;
    return *this;
  }
  Text& operator=(Text&& o) noexcept {
    if (this == &o) return *this;
    owns_ = o.owns_;
    owned_ = std::move(o.owned_);
    view_ = owns_ ? std::string_view(owned_) : o.view_;
    return *this;
  }

  std::string_view view() const& { return view_; }
  // The view of a decoded temporary would dangle: keep the message, or str().
  std::string_view view() const&& = delete;
  std::string str() const { return std::string(view_); }
  void Assign(std::string s) {
    owned_ = std::move(s);
    view_ = owned_;
    owns_ = true;
  }

 private:
  std::string_view view_;
  std::string owned_;
  bool owns_ = false;
};

// A counted list of strings: written from strings the caller keeps (a span
// of strings, or one string member of each element of a span); read into
// strings of its own.
class TextList {
 public:
  TextList() = default;
  TextList(std::span<const std::string> items)
      : data_(items.data()), count_(items.size()), at_(&AtString) {}
  TextList(const std::vector<std::string>& items) : TextList(std::span<const std::string>(items)) {}
  TextList(std::vector<std::string>&&) = delete;
  // The string member Member of each element: TextList::Of<&Entry::key>(entries).
  template <auto Member, class T>
  static TextList Of(std::span<const T> items) {
    TextList l;
    l.data_ = items.data();
    l.count_ = items.size();
    l.at_ = [](const void* data, std::size_t i) -> std::string_view {
      return static_cast<const T*>(data)[i].*Member;
    };
    return l;
  }
  TextList(const TextList& o) { *this = o; }
  TextList& operator=(const TextList& o) {
    if (this == &o) return *this;
    owned_ = o.owned_;
    data_ = o.owns_ ? owned_.data() : o.data_;
    count_ = o.count_;
    at_ = o.at_;
    owns_ = o.owns_;
    return *this;
  }

  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t i) const& { return at_(data_, i); }
  std::string_view operator[](std::size_t i) const&& = delete;
  void Assign(std::vector<std::string> items) {
    owned_ = std::move(items);
    data_ = owned_.data();
    count_ = owned_.size();
    at_ = &AtString;
    owns_ = true;
  }

 private:
  static std::string_view AtString(const void* data, std::size_t i) {
    return static_cast<const std::string*>(data)[i];
  }
  const void* data_ = nullptr;
  std::size_t count_ = 0;
  std::string_view (*at_)(const void*, std::size_t) = &AtString;
  std::vector<std::string> owned_;
  bool owns_ = false;
};

// A counted byte array: written from bytes the caller keeps; read into a
// vector of its own. A count outside 0 to the reader's limit reads as an
// empty array that is not valid (the reader logs it), and reading goes on
// behind the count.
class Bytes {
 public:
  Bytes() = default;
  Bytes(std::span<const std::uint8_t> b) : view_(b) {}
  Bytes(const std::vector<std::uint8_t>& b) : view_(b) {}
  Bytes(std::vector<std::uint8_t>&&) = delete;
  Bytes(const Bytes& o) { *this = o; }
  Bytes& operator=(const Bytes& o) {
    if (this == &o) return *this;
    owned_ = o.owned_;
    view_ = o.owns_ ? std::span<const std::uint8_t>(owned_) : o.view_;
    owns_ = o.owns_;
    valid_ = o.valid_;
    return *this;
  }

  std::span<const std::uint8_t> span() const& { return view_; }
  // The view of a decoded temporary would dangle: keep the message, or vector().
  std::span<const std::uint8_t> span() const&& = delete;
  bool valid() const { return valid_; }
  // The bytes as a vector (what a reader keeps).
  std::vector<std::uint8_t> vector() const { return {view_.begin(), view_.end()}; }
  void Assign(std::optional<std::vector<std::uint8_t>> bytes) {
    valid_ = bytes.has_value();
    owned_ = std::move(bytes).value_or(std::vector<std::uint8_t>{});
    view_ = owned_;
    owns_ = true;
  }

 private:
  std::span<const std::uint8_t> view_;
  std::vector<std::uint8_t> owned_;
  bool owns_ = false;
  bool valid_ = true;
};

namespace detail {

inline void Put(MyWriter& w, const Text& t) { w.WriteString(t.view()); }
inline void Put(MyWriter& w, const TextList& l) {
  w.WriteInt32(static_cast<std::int32_t>(l.size()));
  for (std::size_t i = 0; i < l.size(); ++i) w.WriteString(l[i]);
}
inline void Put(MyWriter& w, const Bytes& b) { w.WriteByteArray(b.span()); }
// The wire types; one without an encoder does not compile.
template <class T>
requires wire_detail::kEncodable<T>
void Put(MyWriter& w, const T& v) { w.WriteObject(v); }

inline void Take(MyReader& r, std::int32_t& v) { v = r.ReadInt32(); }
inline void Take(MyReader& r, std::uint8_t& v) { v = r.ReadByte(); }
inline void Take(MyReader& r, bool& v) { v = r.ReadBoolean(); }
inline void Take(MyReader& r, float& v) { v = r.ReadSingle(); }
inline void Take(MyReader& r, engine::Vector2& v) {
  const engine::Vector3 xy = r.ReadVector2();
  v = {xy.x, xy.y};
}
inline void Take(MyReader& r, engine::Vector3& v) { v = r.ReadVector3(); }
inline void Take(MyReader& r, engine::Quaternion& v) { v = r.ReadQuaternion(); }
inline void Take(MyReader& r, engine::Color& v) { v = r.ReadColor(); }
inline void Take(MyReader& r, SizedArray& v) {
  auto bytes = r.ReadBytesAndSize();
  if (!bytes) throw ReadError("byte array of an invalid size");
  v = SizedArray(std::move(*bytes));
}
inline void Take(MyReader& r, Text& t) { t.Assign(r.ReadString()); }
inline void Take(MyReader& r, TextList& l) {
  const std::int32_t n = r.ReadInt32();
  // Every string takes at least its length byte.
  if (n < 0 || n > r.Remaining())
    throw ReadError("list of " + std::to_string(n) + " strings in " +
                    std::to_string(r.Remaining()) + " bytes");
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) items.push_back(r.ReadString());
  l.Assign(std::move(items));
}
inline void Take(MyReader& r, Bytes& b) { b.Assign(r.ReadBytesAndSize()); }

}  // namespace detail

// A type a message or record field may have: one the wire writes and reads.
template <class T>
concept Field = requires(MyWriter& w, MyReader& r, const T& in, T& out) {
  detail::Put(w, in);
  detail::Take(r, out);
};

namespace detail {

struct Writer {
  MyWriter& w;
  template <Field... F>
  void operator()(const F&... fields) {
    (Put(w, fields), ...);
  }
};

struct Reader {
  MyReader& r;
  template <Field... F>
  void operator()(F&... fields) {
    (Take(r, fields), ...);
  }
};

// Fixed-size fields: a definition made of them alone is checked against
// the buffer once, not field by field. kFixedSize is a field type's wire
// size, 0 for one whose size depends on its value.
template <class T>
inline constexpr std::size_t kFixedSize = 0;
template <>
inline constexpr std::size_t kFixedSize<std::int32_t> = 4;
template <>
inline constexpr std::size_t kFixedSize<std::uint8_t> = 1;
template <>
inline constexpr std::size_t kFixedSize<bool> = 1;
template <>
inline constexpr std::size_t kFixedSize<float> = 4;
template <>
inline constexpr std::size_t kFixedSize<engine::Vector2> = 8;
template <>
inline constexpr std::size_t kFixedSize<engine::Vector3> = 12;
template <>
inline constexpr std::size_t kFixedSize<engine::Quaternion> = 16;
template <>
inline constexpr std::size_t kFixedSize<engine::Color> = 16;
// Whether any wire bytes of the type are a valid value of it as they are
// (a bool read must turn any non-zero byte into true).
template <class T>
inline constexpr bool kSameBytes = kFixedSize<T> != 0 && !std::is_same_v<T, bool>;

inline void FieldPut(FieldWriter& f, std::int32_t v) { f.WriteInt32(v); }
inline void FieldPut(FieldWriter& f, std::uint8_t v) { f.WriteByte(v); }
inline void FieldPut(FieldWriter& f, bool v) { f.WriteBoolean(v); }
inline void FieldPut(FieldWriter& f, float v) { f.WriteSingle(v); }
inline void FieldPut(FieldWriter& f, const engine::Vector2& v) { f.WriteVector2(v); }
inline void FieldPut(FieldWriter& f, const engine::Vector3& v) { f.WriteVector3(v); }
inline void FieldPut(FieldWriter& f, const engine::Quaternion& v) { f.WriteQuaternion(v); }
inline void FieldPut(FieldWriter& f, const engine::Color& v) { f.WriteColor(v); }
inline void FieldTake(FieldReader& f, std::int32_t& v) { f.ReadInt32(v); }
inline void FieldTake(FieldReader& f, std::uint8_t& v) { f.ReadByte(v); }
inline void FieldTake(FieldReader& f, bool& v) { f.ReadBoolean(v); }
inline void FieldTake(FieldReader& f, float& v) { f.ReadSingle(v); }
inline void FieldTake(FieldReader& f, engine::Vector2& v) { f.ReadVector2(v); }
inline void FieldTake(FieldReader& f, engine::Vector3& v) { f.ReadVector3(v); }
inline void FieldTake(FieldReader& f, engine::Quaternion& v) { f.ReadQuaternion(v); }
inline void FieldTake(FieldReader& f, engine::Color& v) { f.ReadColor(v); }
// A field of another type makes its list not fixed, which never takes
// these paths; they exist so that every list compiles.
template <class T>
[[noreturn]] void FieldPut(FieldWriter&, const T&) {
  throw std::logic_error("not a fixed-size field");
}
template <class T>
[[noreturn]] void FieldTake(FieldReader&, T&) {
  throw std::logic_error("not a fixed-size field");
}

struct FieldsWriter {
  FieldWriter& f;
  template <class... F>
  void operator()(const F&... fields) {
    (FieldPut(f, fields), ...);
  }
};

struct FieldsReader {
  FieldReader& f;
  template <class... F>
  void operator()(F&... fields) {
    (FieldTake(f, fields), ...);
  }
};

// What a definition's field list comes to on the wire: its size when every
// field has a fixed size, and whether its memory is its wire bytes (the
// fields in the order of their members, no padding, each copied as it is),
// so that one record, or a run of them, is copied whole.
struct Layout {
  std::size_t size = 0;
  bool fixed = true;
  bool sameBytes = true;
};

struct LayoutProbe {
  const unsigned char* base;
  Layout layout;
  template <class... F>
  void operator()(F&... fields) {
    (Add(fields), ...);
  }
  template <class F>
  void Add(F& field) {
    using U = std::remove_cv_t<F>;
    if constexpr (kFixedSize<U> == 0) {
      layout.fixed = layout.sameBytes = false;
    } else {
      if (!kSameBytes<U> || reinterpret_cast<const unsigned char*>(&field) != base + layout.size)
        layout.sameBytes = false;
      layout.size += kFixedSize<U>;
    }
  }
};

// Measured once per definition, on a default one: a field list is the same
// for every value.
template <class R>
const Layout& LayoutOf() {
  static const Layout layout = [] {
    R record{};
    LayoutProbe probe{reinterpret_cast<const unsigned char*>(&record), {}};
    record.Fields(probe);
    if (!probe.layout.fixed || !std::is_trivially_copyable_v<R> || probe.layout.size != sizeof(R))
      probe.layout.sameBytes = false;
    return probe.layout;
  }();
  return layout;
}

template <class R>
concept HasFields = requires(R& r, Writer& w, Reader& rd) {
  r.Fields(w);
  r.Fields(rd);
};

}  // namespace detail

// Whether a definition's memory is its wire bytes, so that it (and a run
// of it) is copied whole: its fields all of a fixed size, listed in the
// order of its members, with no padding and no bool.
template <detail::HasFields R>
bool CopiedWhole() {
  return detail::LayoutOf<R>().sameBytes;
}

// The fields of a message or record, in order, after what is written (or
// one field). Fields only reads the members it is given; the cast lets one
// list serve both directions. A definition of fixed-size fields claims its
// room once.
template <class R>
void Append(MyWriter& w, const R& record) {
  if constexpr (detail::HasFields<R>) {
    const detail::Layout& layout = detail::LayoutOf<R>();
    if (layout.fixed) {
      FieldWriter f = w.Claim(layout.size);
      // sizeof(R) is layout.size there; a constant size copies inline.
      if (layout.sameBytes) {
        f.WriteBytes(&record, sizeof(R));
      } else {
        detail::FieldsWriter v{f};
        const_cast<R&>(record).Fields(v);
      }
      return;
    }
    detail::Writer v{w};
    const_cast<R&>(record).Fields(v);
  } else {
    detail::Put(w, record);
  }
}

// A run of records of fixed-size fields, after what is written: room for
// the whole run is checked once (WriteError, nothing written, when it does
// not fit), then the records are copied, whole where their memory is their
// wire bytes. The same bytes as Append of each.
template <detail::HasFields R>
void AppendRun(MyWriter& w, std::span<const R> records) {
  const detail::Layout& layout = detail::LayoutOf<R>();
  if (!layout.fixed) {
    for (const R& r : records) Append(w, r);
    return;
  }
  if (records.empty()) return;
  if (records.size() > SIZE_MAX / (layout.size + 1)) throw WriteError("run of records too long");
  FieldWriter f = w.Claim(records.size() * layout.size);
  if (layout.sameBytes) {
    f.WriteRun(records.data(), records.size() * sizeof(R));
    return;
  }
  detail::FieldsWriter v{f};
  for (const R& r : records) const_cast<R&>(r).Fields(v);
}

// The id and the fields of a message, after what is written.
template <Message M>
void Write(MyWriter& w, const M& message) {
  w.WriteByte(static_cast<std::uint8_t>(M::kId));
  Append(w, message);
}

// A new message from position 0.
template <Message M>
void Encode(MyWriter& w, const M& message) {
  w.SeekZero();
  Write(w, message);
}

// The fields of a message or record, from the reader's position (the id
// already read). ReadError when the bytes end first; the fields read until
// then keep their values. A definition of fixed-size fields is checked
// whole: too few bytes leave all its fields as they were.
template <class R>
void Read(MyReader& r, R& record) {
  if constexpr (detail::HasFields<R>) {
    const detail::Layout& layout = detail::LayoutOf<R>();
    if (layout.fixed) {
      FieldReader f = r.Claim(layout.size);
      if (layout.sameBytes) {
        f.ReadBytes(&record, sizeof(R));
      } else {
        detail::FieldsReader v{f};
        record.Fields(v);
      }
      return;
    }
    detail::Reader v{r};
    record.Fields(v);
  } else {
    detail::Take(r, record);
  }
}

// out.size() records of fixed-size fields from the reader's position: the
// bytes of the whole run are checked once (ReadError, nothing read, when
// fewer were received), then copied, whole where the records' memory is
// their wire bytes. The same values as Read of each.
template <detail::HasFields R>
void ReadRun(MyReader& r, std::span<R> out) {
  const detail::Layout& layout = detail::LayoutOf<R>();
  if (!layout.fixed) {
    for (R& record : out) Read(r, record);
    return;
  }
  if (out.empty()) return;
  if (out.size() > SIZE_MAX / (layout.size + 1)) throw ReadError("run of records too long");
  FieldReader f = r.Claim(out.size() * layout.size);
  if (layout.sameBytes) {
    f.ReadRun(out.data(), out.size() * sizeof(R));
    return;
  }
  detail::FieldsReader v{f};
  for (R& record : out) record.Fields(v);
}

// A reader over a message held outside the receive buffer, with the
// receive buffer's limits (tests, streams).
inline MyReader Open(std::span<const std::uint8_t> bytes) {
  return MyReader(bytes, bytes.size(), Buffers::bufferSize / 2);
}

// A message from the reader's position, id first: the id must be M's
// (ReadError otherwise). For a message that ends in records, its head;
// the reader is left at the first record.
template <Message M>
M Decode(MyReader& r) {
  if (r.Remaining() < 1 || r.ReadByte() != static_cast<std::uint8_t>(M::kId))
    throw ReadError("not a message of this id");
  M m;
  Read(r, m);
  return m;
}
template <Message M>
M Decode(std::span<const std::uint8_t> bytes) {
  MyReader r = Open(bytes);
  return Decode<M>(r);
}

}  // namespace qw::msg
