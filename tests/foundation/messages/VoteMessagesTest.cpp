// The vote messages against their bytes, both ways: the server's start and
// counts to every human, and the client's start and answers.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientVotes.h"
#include "foundation/messages/ToServerVotes.h"
#include "tests/support/ByteBuilder.h"

namespace qw {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct B : test::ByteBuilder<B> {
  explicit B(SvPacket id) { Byte(static_cast<std::uint8_t>(id)); }
  explicit B(ClPacket id) { Byte(static_cast<std::uint8_t>(id)); }
};

template <msg::Message M>
Bytes Encode(const M& m) {
  Bytes buffer(64);
  MyWriter w{std::span<std::uint8_t>(buffer)};
  msg::Encode(w, m);
  return {w.Written().begin(), w.Written().end()};
}

// Encoded, the message gives its bytes; decoded and encoded again, the same.
template <msg::Message M>
void Pin(const M& m, const Bytes& expected) {
  EXPECT_EQ(Encode(m), expected);
  MyReader r = msg::Open(expected);
  const M back = msg::Decode<M>(r);
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(Encode(back), expected);
}

TEST(VoteMessages, StartsCountsAndAnswers) {
  Pin(msg::cl::StartVote{1, 42}, B(ClPacket::StartVote).Int(1).Int(42).b);
  Pin(msg::cl::VoteUpdate{3, 1}, B(ClPacket::VoteUpdate).Int(3).Int(1).b);
  Pin(msg::cl::Counter{3}, B(ClPacket::Counter).Int(3).b);
  Pin(msg::cl::StopCounter{}, B(ClPacket::StopCounter).b);
  // The client's start carries its kind as one byte.
  Pin(msg::sv::StartVote{0, 4}, B(SvPacket::StartVote).Byte(0).Int(4).b);
  Pin(msg::sv::VoteYes{}, B(SvPacket::VoteYes).b);
  Pin(msg::sv::VoteNo{}, B(SvPacket::VoteNo).b);
}

}  // namespace
}  // namespace qw
