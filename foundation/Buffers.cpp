/*
 * Holds the storage behind the wire encoding and the parts of the writer and reader that deal with
 * variable-length data: text, sized arrays and byte arrays. Text is repaired to valid UTF-8 in
 * both directions, so neither side passes on a malformed sequence. Counts are checked before bytes
 * are copied, and a failure throws WriteError or ReadError, except for a bad byte-array count,
 * which is logged and gives no array. The writer, reader and buffers are shared by the whole
 * process and are reset together.
 */
#include "foundation/Buffers.h"

#include <array>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"

namespace qw {

constinit std::uint8_t Buffers::writeBuffer[Buffers::bufferSize] = {};
constinit std::uint8_t Buffers::readBuffer[Buffers::bufferSize] = {};
constinit Buffers::MyWriter Buffers::writer{std::span<std::uint8_t>(Buffers::writeBuffer)};
// Starts with length 0, so a read before the first Receive throws instead of returning zeros.
constinit MyReader Buffers::reader{std::span<const std::uint8_t>(Buffers::readBuffer), 0};

namespace {
// The buffers stay plain constant-initialised globals (the hot path reaches
// them directly); the process state puts them back empty, with no bytes of
// the last message.
const bool buffersJoined =
    (engine::ProcessPiece(
         "Buffers",
         [] {
           Buffers::writer.SeekZero();
           std::memset(Buffers::writeBuffer, 0, sizeof Buffers::writeBuffer);
           std::memset(Buffers::readBuffer, 0, sizeof Buffers::readBuffer);
           // An empty packet sets the reader's length and position to 0, which the check below
           // expects.
           Buffers::Receive({});
         },
         [] { return Buffers::writer.Position() != 0 || Buffers::reader.Remaining() != 0; }),
     true);
}  // namespace

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are
// not one. *bad gets the length of the maximal invalid prefix to replace.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::size_t* bad) {
  auto b = static_cast<unsigned char>(s[i]);
  *bad = 1;
  if (b < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII. The narrowed
  // second-byte ranges below do the same for E0 and F0, and F4 stops at 8F to stay within
  // U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
  } else if (b == 0xE0) {
    len = 3, lo = 0xA0;
  } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
    len = 3;
  } else if (b == 0xED) {
    len = 3, hi = 0x9F;  // U+D800 to U+DFFF (surrogates) have no UTF-8 form
  } else if (b == 0xF0) {
    len = 4, lo = 0x90;
  } else if (b >= 0xF1 && b <= 0xF3) {
    len = 4;
  } else if (b == 0xF4) {
    len = 4, hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) {
      *bad = k;
      return 0;
    }
    auto c = static_cast<unsigned char>(s[i + k]);
    // Only the second byte has a special range. For E2 82 41 the third byte fails with k = 2, so
    // E2 82 is replaced as one unit and 41 is read again as "A".
    bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) {
      *bad = k;
      return 0;
    }
  }
  return len;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t bad;
    std::size_t n = Utf8SequenceAt(s, i, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Each maximal invalid subsequence becomes one U+FFFD.
std::string MakeValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad;
    std::size_t n = Utf8SequenceAt(s, i, &bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(s.data() + i, n);
      i += n;
    }
  }
  return out;
}

void WriteVarLength(Buffers::MyWriter& w, std::uint32_t n) {
  while (n >= 0x80) {
    // The cast keeps the low 7 bits plus the continuation flag. For example, 300 is written as AC
    // 02.
    w.WriteByte(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  w.WriteByte(static_cast<std::uint8_t>(n));
}

}  // namespace

void Buffers::MyWriter::WriteString(std::string_view s) {
  if (!IsValidUtf8(s)) {
    // One bad byte can grow to three, so the size check has to see the repaired text. That text is
    // valid, so the call recurses only once.
    std::string valid = MakeValidUtf8(s);
    WriteString(valid);
    return;
  }
  if (s.size() > capacity_) Overflow(s.size());
  WriteVarLength(*this, static_cast<std::uint32_t>(s.size()));
  Put(s.data(), s.size());
}

void Buffers::MyWriter::WriteSizedArray(const SizedArray& a) {
  // The negative test comes first, since the cast would turn a negative size into a huge one.
  if (a.size < 0 || static_cast<std::size_t>(a.size) > a.array.size())
    throw WriteError("sized array of " + std::to_string(a.array.size()) + " bytes cannot send " +
                     std::to_string(a.size));
  // Reserving count and bytes together means an overflow throws before either is written.
  Reserve(4 + static_cast<std::size_t>(a.size));
  WriteInt32(a.size);
  Put(a.array.data(), static_cast<std::size_t>(a.size));
}

void Buffers::MyWriter::WriteByteArray(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) Overflow(bytes.size());
  Reserve(4 + bytes.size());
  WriteInt32(static_cast<std::int32_t>(bytes.size()));
  Put(bytes.data(), bytes.size());
}

void Buffers::MyWriter::Overflow(std::size_t n) const {
  throw WriteError("message too large for the send buffer: " + std::to_string(pos_) + " + " +
                   std::to_string(n) + " > " + std::to_string(capacity_) + " bytes");
}

void Buffers::DropOversized(std::size_t size) {
  engine::Log::Warn("[NET] Dropped a packet of {0} bytes: larger than the receive buffer ({1})",
                    size, bufferSize);
}

std::string MyReader::ReadString() {
  // 7 bits per byte, lowest group first; at most 5 bytes.
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    // Shifts 0 to 28 cover five bytes. The fifth can reach bit 34, which is why n has 64 bits
    // until the range check below.
    if (shift == 35) throw ReadError("string length prefix longer than 5 bytes");
    std::uint8_t b = ReadByte();
    n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  if (n > static_cast<std::uint64_t>(INT32_MAX))
    throw ReadError("negative string length " + std::to_string(static_cast<std::int32_t>(n)));
  // Must come before the view is built, as the length is whatever the message claims.
  Need(static_cast<std::size_t>(n));
  std::string_view raw(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(n));
  pos_ += static_cast<std::size_t>(n);
  if (IsValidUtf8(raw)) return std::string(raw);
  return MakeValidUtf8(raw);
}

std::optional<std::vector<std::uint8_t>> MyReader::ReadBytesAndSize() {
  std::int32_t n = ReadInt32();
  if (n < 0 || n > maxSendLimit) {
    engine::Log::Error("[NET] Read size invalid: {0}/{1}", n, maxSendLimit);
    return std::nullopt;
  }
  // A count within the limit can still exceed the message; this throws before memory is allocated
  // for it.
  Need(static_cast<std::size_t>(n));
  std::vector<std::uint8_t> out(data_ + pos_, data_ + pos_ + n);
  pos_ += static_cast<std::size_t>(n);
  return out;
}

void MyReader::PastEnd(std::size_t n) const {
  throw ReadError("read of " + std::to_string(n) + " bytes at " + std::to_string(pos_) +
                  " past the end of a " + std::to_string(length_) + "-byte message");
}

}  // namespace qw
