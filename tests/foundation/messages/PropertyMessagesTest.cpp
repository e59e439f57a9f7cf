// The door, apartment and vault requests against their bytes, both ways
// (the server messages of these families are pinned by the family tests).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/messages/ToServerProperty.h"
#include "tests/support/ByteBuilder.h"

namespace qw {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct B : test::ByteBuilder<B> {
  explicit B(SvPacket id) { Byte(static_cast<std::uint8_t>(id)); }
};

template <msg::SvMessage M>
Bytes Encode(const M& m) {
  Bytes buffer(64);
  MyWriter w{std::span<std::uint8_t>(buffer)};
  msg::Encode(w, m);
  return {w.Written().begin(), w.Written().end()};
}

// Encoded, the message gives its bytes; decoded and encoded again, the same.
template <msg::SvMessage M>
void Pin(const M& m, const Bytes& expected) {
  EXPECT_EQ(Encode(m), expected);
  MyReader r = msg::Open(expected);
  const M back = msg::Decode<M>(r);
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(Encode(back), expected);
}

TEST(PropertyRequests, EachCarriesItsEntityID) {
  Pin(msg::sv::EnterDoor{7}, B(SvPacket::EnterDoor).Int(7).b);
  Pin(msg::sv::SecurityPanel{8}, B(SvPacket::SecurityPanel).Int(8).b);
  Pin(msg::sv::BuyApartment{9}, B(SvPacket::BuyApartment).Int(9).b);
  Pin(msg::sv::SellApartment{10}, B(SvPacket::SellApartment).Int(10).b);
  Pin(msg::sv::ProgressAction{11, 0}, B(SvPacket::ProgressAction).Int(11).Int(0).b);
}

}  // namespace
}  // namespace qw
