/*
 * Pins the wire format byte by byte: numbers go low byte first, strings carry a variable-length
 * byte count, and arrays a four-byte count. Most tests go through the static writer, reader and
 * buffers of Buffers, so each message replaces the one before it. Encoding tests compare written
 * bytes with literals, decoding tests feed literals in, and a round trip joins the two. Bad input
 * is expected to throw WriteError or ReadError, but a refused array count and an oversized packet
 * are logged and reported through the return value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "foundation/Buffers.h"
#include "foundation/SvSendType.h"

namespace qw {
namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Returns a copy, so the result outlives the next use of the shared writer. If the callback
// throws, the writer stays where it stopped, and the rewind at the start of the next call clears
// that up.
Bytes Encode(const std::function<void(MyWriter&)>& write) {
  Buffers::writer.SeekZero();
  write(Buffers::writer);
  auto m = Buffers::Message();
  return Bytes(m.begin(), m.end());
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

// Counts from 1, so the leading payload bytes differ from zeroed storage: Iota(3) is 1, 2, 3. Past
// 255 the cast wraps to 0.
Bytes Iota(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i + 1);
  return b;
}

struct EncodeCase {
  const char* name;
  std::function<void(MyWriter&)> write;
  Bytes expected;
};

// Text is made valid UTF-8 before its length is counted: "a\xFF" is two bytes but goes out with
// length 4, one for 'a' and three for U+FFFD. A SizedArray of ten bytes with size 3 sends a count
// of 3 and the first three bytes, while a plain array sends all ten.
TEST(WireEncoding, FieldsAsTheirBytes) {
  // Longer than 127, so the length prefix takes two bytes, low seven bits first: 200 = 1 * 128 +
  // 0x48, sent as 0xC8 (0x48 with the continuation bit) and 0x01.
  const std::string e200(200, 'e');
  const EncodeCase cases[] = {
      {"id alone",
       [](MyWriter& w) { w.WriteClPacket(ClPacket::GameMessage), w.WriteObject(); },
       {0x09}},
      {"int 1", [](MyWriter& w) { w.WriteObject(1); }, {0x01, 0x00, 0x00, 0x00}},
      {"int -2", [](MyWriter& w) { w.WriteObject(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float 1.0", [](MyWriter& w) { w.WriteObject(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"bool true, false", [](MyWriter& w) { w.WriteObject(true, false); }, {0x01, 0x00}},
      {"byte", [](MyWriter& w) { w.WriteObject(std::uint8_t{0xAB}); }, {0xAB}},
      {"int64",
       [](MyWriter& w) { w.WriteObject(std::int64_t{0x0102030405060708}); },
       {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"empty string", [](MyWriter& w) { w.WriteObject(std::string()); }, {0x00}},
      {"empty byte array, no storage",
       [](MyWriter& w) { w.WriteObject(std::vector<std::uint8_t>()); },
       {0x00, 0x00, 0x00, 0x00}},
      {"200-byte string", [&](MyWriter& w) { w.WriteObject(e200); },
       Concat({0xC8, 0x01}, Repeat('e', 200))},
      {"e acute", [](MyWriter& w) { w.WriteObject("\u00e9"); }, {0x02, 0xC3, 0xA9}},
      {"invalid byte becomes U+FFFD",
       [](MyWriter& w) { w.WriteString("a\xFF"); },
       {0x04, 'a', 0xEF, 0xBF, 0xBD}},
      {"encoded surrogate becomes U+FFFD each",
       [](MyWriter& w) { w.WriteString("\xED\xA0\x80"); },
       {0x09, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD, 0xEF, 0xBF, 0xBD}},
      {"2-vector",
       [](MyWriter& w) {
         // 1.0f is 0x3F800000, which goes out low byte first as 00 00 80 3F.
         w.WriteObject(Vector2{1, 0});
       },
       {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}},
      {"3-vector",
       [](MyWriter& w) {
         // With only y set, the 1 must land in bytes 4 to 7.
         w.WriteObject(Vector3{0, 1, 0});
       },
       {0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0}},
      {"quaternion x y z w",
       [](MyWriter& w) { w.WriteObject(Quaternion::Identity()); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
      {"colour r g b a",
       [](MyWriter& w) {
         // A colour goes out as four floats, 16 bytes in all, not as four packed bytes.
         w.WriteObject(Color{1, 0, 0, 0});
       },
       {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"sized array sends its size",
       [](MyWriter& w) { w.WriteObject(SizedArray(Iota(10), 3)); },
       {0x03, 0x00, 0x00, 0x00, 1, 2, 3}},
      {"byte array sends all", [](MyWriter& w) { w.WriteObject(Iota(10)); },
       Concat({0x0A, 0x00, 0x00, 0x00}, Iota(10))},
      {"converted enumeration",
       [](MyWriter& w) { w.WriteObject(static_cast<int>(SvSendType::All)); },
       {0x03, 0, 0, 0}},
  };
  // The rows share one writer, so a short row after a long one also shows that nothing of the
  // earlier message is left in the result.
  for (const auto& c : cases) EXPECT_EQ(Encode(c.write), c.expected) << c.name;
}

// The typed writer refuses them when the program is built.
static_assert(!wire_detail::kEncodable<SvSendType> && !wire_detail::kEncodable<std::int16_t> &&
              !wire_detail::kEncodable<std::uint32_t> && !wire_detail::kEncodable<double> &&
              !wire_detail::kEncodable<char> && !wire_detail::kEncodable<signed char> &&
              !wire_detail::kEncodable<std::vector<int>> && !wire_detail::kEncodable<int*> &&
              !wire_detail::kEncodable<std::optional<double>>);
// Pointers and optionals are accepted by type; whether they are null or empty is found only at run
// time, by throwing.
static_assert(wire_detail::kEncodable<int> && wire_detail::kEncodable<std::uint8_t> &&
              wire_detail::kEncodable<const char*> && wire_detail::kEncodable<std::optional<int>> &&
              wire_detail::kEncodable<SizedArray>);

// Values of an accepted type can still be impossible to send: a null pointer, an empty optional,
// or a SizedArray whose size is negative or exceeds its storage, such as 3 over two bytes.
TEST(WireEncoding, NullArgumentsAndOverfullMessagesFail) {
  const char* none = nullptr;
  EXPECT_THROW(Encode([](MyWriter& w) { w.WriteObject(1, nullptr); }), WriteError);
  EXPECT_THROW(Encode([&](MyWriter& w) { w.WriteObject(none); }), WriteError);
  EXPECT_THROW(Encode([](MyWriter& w) { w.WriteObject(std::optional<int>{}); }), WriteError);
  EXPECT_THROW(Encode([](MyWriter& w) { w.WriteObject(SizedArray(Iota(2), 3)); }), WriteError);
  EXPECT_THROW(Encode([](MyWriter& w) { w.WriteObject(SizedArray(Iota(2), -1)); }), WriteError);

  // As long as the whole buffer, so no room is left for anything that goes with the payload.
  Bytes big(Buffers::bufferSize, 0);
  EXPECT_THROW(Encode([&](MyWriter& w) { w.WriteByteArray(big); }), WriteError);
  // The next message starts over at 0.
  EXPECT_EQ(Encode([](MyWriter& w) { w.WriteObject(1); }), (Bytes{1, 0, 0, 0}));

  // Six bytes hold one int and leave two, too few for the second. The failed write must not move
  // the position, which stays at 4.
  std::uint8_t small[6];
  MyWriter w{std::span<std::uint8_t>(small)};
  w.WriteInt32(1);
  EXPECT_THROW(w.WriteInt32(2), WriteError);
  EXPECT_EQ(w.Position(), 4);
}

// Returns the one shared reader, so a reference kept from an earlier call reads the newest
// message. The check is EXPECT_TRUE because gtest's ASSERT macros need a function that returns
// void.
MyReader& Received(const Bytes& bytes) {
  EXPECT_TRUE(Buffers::Receive(bytes));
  return Buffers::reader;
}

TEST(WireDecoding, FieldsFromTheirBytes) {
  // True isn't limited to the 1 that the writer sends: 2 reads as true as well.
  EXPECT_TRUE(Received({0x02}).ReadBoolean());
  EXPECT_FALSE(Received({0x00}).ReadBoolean());
  EXPECT_EQ(Received({0x01, 0, 0, 0}).ReadInt32(), 1);
  EXPECT_EQ(Received({0x00, 0x00, 0x80, 0x3F}).ReadSingle(), 1.0f);
  // Eight bytes go in and a Vector3 comes out, with z set to 0.
  EXPECT_EQ(Received({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40}).ReadVector2(),
            (Vector3{1, 2, 0}));
  // The id byte is unsigned: 0x98 must read as 152, not as -104.
  EXPECT_EQ(Received({0x98}).ReadClPacket(), ClPacket::Max);
  EXPECT_EQ(Received({0x6F}).ReadSvPacket(), SvPacket::Initialized);

  struct StringCase {
    Bytes bytes;
    std::string expected;
  };
  // In the fourth row 0xC3 opens a two-byte sequence that 'b' doesn't continue, so it alone
  // becomes U+FFFD and 'b' is kept. The prefix counts the bytes on the wire, 3, although the
  // result is 5 bytes long.
  const StringCase strings[] = {
      {{0x00}, ""},
      {Concat({0xC8, 0x01}, Repeat('e', 200)), std::string(200, 'e')},
      {{0x02, 0xC3, 0xA9}, "\u00e9"},
      {{0x03, 'a', 0xC3, 'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {{0x80, 0x00}, ""},  // a longer prefix form of 0 is still 0
  };
  for (const auto& c : strings) {
    MyReader& r = Received(c.bytes);
    EXPECT_EQ(r.ReadString(), c.expected);
    EXPECT_EQ(r.Remaining(), 0);
  }
}

TEST(WireDecoding, ReadsStopAtTheReceivedLength) {
  // The second row decodes to 4294967295, too large for an int. The third gives 2147483647, which
  // fits an int, so it must be refused by comparing it with the bytes that are left.
  const Bytes bad[] = {
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x00},  // prefix longer than 5 bytes
      {0xFF, 0xFF, 0xFF, 0xFF, 0x0F},        // decodes above the int range
      {0xFF, 0xFF, 0xFF, 0xFF, 0x07},        // far past the end
      {0x05, 'a', 'b'},                      // 5 bytes announced, 2 there
      {0x80},                                // prefix cut off
  };
  for (const auto& b : bad) EXPECT_THROW(Received(b).ReadString(), ReadError);

  // A longer earlier message leaves bytes behind; they are never read.
  Received({1, 2, 3, 4, 5, 6, 7, 8});
  // Overwrites two bytes and leaves 3 to 8 behind. After the 9 one byte remains, so ReadInt32 must
  // throw and not go on into the old 3, 4 and 5.
  MyReader& r = Received({9, 10});
  EXPECT_EQ(r.ReadByte(), 9);
  EXPECT_THROW(r.ReadInt32(), ReadError);
  // An empty message is accepted by Receive; the first read is what fails.
  EXPECT_THROW(Received({}).ReadByte(), ReadError);
  EXPECT_THROW(Received({0, 0, 0}).ReadVector3(), ReadError);
}

TEST(WireDecoding, ByteArraysUpToHalfTheBuffer) {
  // The literal counts below are built on this limit: 4194304 is 0x00400000, on the wire 00 00 40
  // 00.
  ASSERT_EQ(Buffers::reader.maxSendLimit, 4194304);
  {
    Bytes msg = Concat({0x00, 0x00, 0x40, 0x00}, Bytes(4194304, 7));
    MyReader& r = Received(msg);
    auto a = r.ReadBytesAndSize();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->size(), 4194304u);
    EXPECT_EQ(r.Remaining(), 0);
  }
  struct Refused {
    Bytes count;
    const char* line;
  };
  // One count is a single byte over the limit; the other, four FF bytes, reads as -1.
  const Refused refused[] = {
      {{0x01, 0x00, 0x40, 0x00}, "[NET] Read size invalid: 4194305/4194304"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "[NET] Read size invalid: -1/4194304"},
  };
  for (const auto& c : refused) {
    engine::LogCapture log;
    MyReader& r = Received(Concat(c.count, {1, 2, 3}));
    EXPECT_FALSE(r.ReadBytesAndSize());
    // The count has been consumed but the payload hasn't, so a caller that reads on after a
    // refusal starts at the payload's first byte.
    EXPECT_EQ(r.Position(), 4);
    EXPECT_TRUE(log.Contains(c.line)) << c.line;
  }
  // A count within the limit but beyond the data, 10 against 3 bytes, throws instead of being
  // logged.
  EXPECT_THROW(Received({0x0A, 0, 0, 0, 1, 2, 3}).ReadBytesAndSize(), ReadError);
  MyReader& sized = Received({0x03, 0, 0, 0, 1, 2, 3});
  EXPECT_EQ(sized.ReadBytesAndSize(), (Bytes{1, 2, 3}));
}

TEST(WireDecoding, OversizedPacketIsDroppedNotCopied) {
  // Puts a known byte into the read buffer. If the refused packet were copied even in part, its
  // 0xEE would replace it.
  Received({0x2A});
  engine::LogCapture log;
  Bytes huge(static_cast<std::size_t>(Buffers::bufferSize) + 1, 0xEE);
  EXPECT_FALSE(Buffers::Receive(huge));
  EXPECT_TRUE(log.Contains("[NET]"));
  EXPECT_EQ(Buffers::readBuffer[0], 0x2A);
}

TEST(WireEncoding, EveryFieldRoundTrips) {
  // The rewind must come first and the id next, because Buffers::WriteObject appends to the same
  // shared writer.
  Buffers::writer.SeekZero();
  Buffers::writer.WriteClPacket(ClPacket::UpdateSmooth);
  Buffers::WriteObject(-7, std::uint8_t{200}, true, -0.25f, "h\u00e9llo", Vector2{1, 2},
                       Vector3{3, 4, 5}, Quaternion{0.1f, 0.2f, 0.3f, 0.9f},
                       Color{0.5f, 0.25f, 1, 1}, SizedArray(Iota(8), 5), Iota(2));
  ASSERT_TRUE(Buffers::Receive(Buffers::Message()));
  MyReader& r = Buffers::reader;
  // The message carries no type tags, so the reads must follow the order of the writes.
  EXPECT_EQ(r.ReadClPacket(), ClPacket::UpdateSmooth);
  EXPECT_EQ(r.ReadInt32(), -7);
  EXPECT_EQ(r.ReadByte(), 200);
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadSingle(), -0.25f);
  EXPECT_EQ(r.ReadString(), "h\u00e9llo");
  EXPECT_EQ(r.ReadVector2(), (Vector3{1, 2, 0}));
  EXPECT_EQ(r.ReadVector3(), (Vector3{3, 4, 5}));
  EXPECT_EQ(r.ReadQuaternion(), (Quaternion{0.1f, 0.2f, 0.3f, 0.9f}));
  EXPECT_EQ(r.ReadColor(), (Color{0.5f, 0.25f, 1, 1}));
  // The array of eight with size 5 arrives as a plain array of five; the other three bytes were
  // not sent.
  EXPECT_EQ(r.ReadBytesAndSize(), Iota(5));
  EXPECT_EQ(r.ReadBytesAndSize(), Iota(2));
  EXPECT_EQ(r.Remaining(), 0);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(WireEncoding, ClaimedRecordsMatchFieldByFieldWrites) {
  const Vector3 p{1, 2, 3};
  const Quaternion q{0.5f, 0.5f, 0.5f, 0.5f};
  Bytes typed = Encode([&](MyWriter& w) {
    for (int i = 0; i < 2; ++i) w.WriteInt32(i), w.WriteVector3(p), w.WriteQuaternion(q);
    w.WriteByte(9), w.WriteBoolean(true), w.WriteSingle(2.5f);
  });
  Bytes claimed = Encode([&](MyWriter& w) {
    // Reserves the exact length up front: a record is 4 + 12 + 16 = 32 bytes, the tail 1 + 1 + 4 =
    // 6, so 2 * 32 + 6 = 70.
    FieldWriter f = w.Claim(2 * 32 + 6);
    for (int i = 0; i < 2; ++i) f.WriteInt32(i), f.WriteVector3(p), f.WriteQuaternion(q);
    f.WriteByte(9), f.WriteBoolean(true), f.WriteSingle(2.5f);
    EXPECT_EQ(f.Written(), 70u);
  });
  EXPECT_EQ(claimed, typed);

  MyReader& r = Received(typed);
  // Covers the first record alone; r then stands at 32, where the second begins.
  FieldReader f = r.Claim(32);
  std::int32_t id = -1;
  Vector3 pos;
  Quaternion rot;
  f.ReadInt32(id), f.ReadVector3(pos), f.ReadQuaternion(rot);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(pos, p);
  EXPECT_EQ(rot, q);
  EXPECT_EQ(r.Position(), 32);
  EXPECT_THROW(r.Claim(39), ReadError);  // 38 bytes are left
  // A claim that fails consumes nothing.
  EXPECT_EQ(r.Position(), 32);

  std::uint8_t small[8];
  MyWriter w{std::span<std::uint8_t>(small)};
  EXPECT_THROW(w.Claim(9), WriteError);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(WireDecoding, ReaderOverAStreamOfItsOwn) {
  const Bytes stream = {0x01, 0, 0, 0, 0x01, 'x', 0x07};
  // This reader works on the caller's bytes, apart from Buffers. A span doesn't own them, so the
  // array must outlive the reader.
  MyReader r{std::span<const std::uint8_t>(stream)};
  EXPECT_EQ(r.ReadInt32(), 1);
  EXPECT_EQ(r.ReadString(), "x");
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_THROW(r.ReadByte(), ReadError);
  // The second argument limits the reader to 4 bytes, so the fifth is refused although the array
  // holds seven.
  MyReader part{std::span<const std::uint8_t>(stream), 4};
  EXPECT_EQ(part.ReadInt32(), 1);
  EXPECT_THROW(part.ReadByte(), ReadError);
}

}  // namespace
}  // namespace qw
