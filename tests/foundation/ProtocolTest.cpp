/*
 * Pins the numbers, names and byte layouts of the network protocol and the steps of its handshake.
 * Ids and disconnect texts are compared with literal values, so an enum entry that is inserted or
 * moved fails here. The conversion and packet tests work on static buffers that keep their content
 * between calls, so the order of the calls within a test matters. A fake transport records what
 * would be sent.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/net/NetHost.h"
#include "foundation/Buffers.h"
#include "foundation/ConnectionData.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/MasterPacket.h"
#include "foundation/MyConverter.h"
#include "foundation/PacketInfo.h"
#include "foundation/SvSendType.h"
#include "foundation/UtilNet.h"

namespace qw {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MessageIds, TablesHoldEveryIdInOrder) {
  EXPECT_EQ(static_cast<int>(ClPacket::Max), 152);
  EXPECT_EQ(static_cast<int>(SvPacket::Max), 145);
  const std::tuple<ClPacket, int, const char*> cl[] = {
      {ClPacket::UpdateTime, 0, "UpdateTime"},
      {ClPacket::GameMessage, 9, "GameMessage"},
      {ClPacket::UpdateSmooth, 83, "UpdateSmooth"},
      {ClPacket::TransferInfo, 88, "TransferInfo"},
      {ClPacket::VoiceChat, 132, "VoiceChat"},
      {ClPacket::RemoveTypeAction, 151, "RemoveTypeAction"},
  };
  for (auto [id, n, name] : cl) {
    EXPECT_EQ(static_cast<int>(id), n);
    EXPECT_EQ(Name(id), name);
  }
  const std::tuple<SvPacket, int, const char*> sv[] = {
      {SvPacket::Ready, 0, "Ready"},
      {SvPacket::Loaded, 5, "Loaded"},
      {SvPacket::TransferView, 6, "TransferView"},
      {SvPacket::Initialized, 111, "Initialized"},
      {SvPacket::MoveSeatDown, 144, "MoveSeatDown"},
  };
  for (auto [id, n, name] : sv) {
    EXPECT_EQ(static_cast<int>(id), n);
    EXPECT_EQ(Name(id), name);
  }
  // A set drops duplicates, so 152 entries from 152 ids prove that no two client ids share a name,
  // and likewise 145 for the server ids.
  std::set<std::string_view> clNames, svNames;
  for (int i = 0; i < 152; ++i) clNames.insert(Name(static_cast<ClPacket>(i)));
  for (int i = 0; i < 145; ++i) svNames.insert(Name(static_cast<SvPacket>(i)));
  EXPECT_EQ(clNames.size(), 152u);
  EXPECT_EQ(svNames.size(), 145u);
  EXPECT_FALSE(clNames.contains(""));
  // A byte of Max or above has no handler and no name.
  EXPECT_EQ(Name(static_cast<ClPacket>(152)), "");
  // Where Name is empty, ToString falls back to the number, so a message can still tell which byte
  // it was.
  EXPECT_EQ(ToString(static_cast<ClPacket>(200)), "200");
  EXPECT_EQ(ToString(static_cast<SvPacket>(145)), "145");
  EXPECT_EQ(ToString(SvPacket::Login), "Login");

  EXPECT_EQ(static_cast<int>(MasterPacket::Info), 0);
  EXPECT_EQ(static_cast<int>(MasterPacket::PlayerCount), 1);
  EXPECT_EQ(static_cast<int>(SvSendType::Self), 0);
  EXPECT_EQ(static_cast<int>(SvSendType::AllOthers), 4);
}

TEST(DisconnectCodes, NineTextsByCode) {
  ASSERT_EQ(disconnectMessages.size(), 9u);
  EXPECT_EQ(disconnectMessages[static_cast<int>(DisconnectTypes::Normal)], "Successful Disconnect");
  EXPECT_EQ(disconnectMessages[static_cast<int>(DisconnectTypes::Timeout)], "Connection Timeout");
  EXPECT_EQ(disconnectMessages[static_cast<int>(DisconnectTypes::Full)], "Server Full");
  EXPECT_EQ(DisconnectMessage(6), "Kicked");
  // Codes 0 to 8 have a text of their own; 9 is the first past the array and must not index it.
  EXPECT_EQ(DisconnectMessage(9), "Disconnected (code 9)");
}

TEST(Channels, MapToTransportDelivery) {
  using engine::Delivery;
  // The values act as flags. 3 is 1 + 2 and goes out Reliable, so 1 wins over 2; 34 is 32 + 2 and
  // goes out Unsequenced. With neither 1 nor 2 set, as in 0 and 32, the delivery is Unreliable.
  const std::pair<std::uint32_t, Delivery> cases[] = {
      {1, Delivery::Reliable},   {2, Delivery::Unsequenced}, {32, Delivery::Unreliable},
      {0, Delivery::Unreliable}, {3, Delivery::Reliable},    {34, Delivery::Unsequenced},
  };
  for (auto [value, delivery] : cases)
    EXPECT_EQ(Util::ToDelivery(static_cast<Channel>(value)), delivery) << value;
}

// Copies the bytes into a vector, so that they compare with a literal list and no longer depend on
// the buffer that MyConverter reuses.
Bytes Of(const MyConverter::Bytes& b) { return Bytes(b.begin(), b.end()); }

TEST(BlobElements, FourBytesBigEndian) {
  EXPECT_EQ(Of(MyConverter::GetBytes(1)), (Bytes{0, 0, 0, 1}));
  // 1.0f is 0x3F800000 in IEEE 754, and the high byte comes first whatever the byte order of the
  // machine.
  EXPECT_EQ(Of(MyConverter::GetBytes(1.0f)), (Bytes{0x3F, 0x80, 0, 0}));
  EXPECT_EQ(Of(MyConverter::GetBytes(-2)), (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  const std::uint8_t b256[4] = {0, 0, 1, 0};
  EXPECT_EQ(MyConverter::ToInt32(b256), 256);
  const std::uint8_t half[4] = {0x3F, 0, 0, 0};
  EXPECT_EQ(MyConverter::ToSingle(half), 0.5f);

  // A bool sets only the last byte; the others keep the previous conversion.
  MyConverter::GetBytes(0x11223344);
  EXPECT_EQ(Of(MyConverter::GetBytes(true)), (Bytes{0x11, 0x22, 0x33, 0x01}));
  // t and f differ in the last byte alone, so the 11 22 33 left over from an earlier value must
  // not make f true.
  const std::uint8_t t[4] = {0x11, 0x22, 0x33, 0x01}, f[4] = {0x11, 0x22, 0x33, 0x00};
  EXPECT_TRUE(MyConverter::ToBool(t));
  EXPECT_FALSE(MyConverter::ToBool(f));

  // Reverse of a short array leaves the bytes it does not reach.
  MyConverter::GetBytes(0x11223344);
  // The input is laid down from the far end: AA goes into the last byte and BB into the one before
  // it, while 11 22 stay from the previous conversion.
  const std::uint8_t two[2] = {0xAA, 0xBB};
  EXPECT_EQ(Of(MyConverter::Reverse(two)), (Bytes{0x11, 0x22, 0xBB, 0xAA}));
  // Five bytes do not fit the four-byte buffer, so the call has to throw instead of writing past
  // it.
  const std::uint8_t five[5] = {};
  EXPECT_THROW(MyConverter::Reverse(five), std::out_of_range);
}

TEST(ConnectionData, HandshakeAdvancesOnlyInOrder) {
  ConnectionData c(42);
  EXPECT_EQ(c.connection, 42u);
  EXPECT_EQ(c.connectionStatus, ConnectionStatus::Initial);
  EXPECT_EQ(c.payload.size(), 1357u);

  using S = ConnectionStatus;
  struct Step {
    SvPacket id;
    bool accepted;
    S after;
  };
  // Each row starts from the status the rows above left, so their order matters. Ready, Cache and
  // Loaded move the status one step and are accepted only from the step before, so a second Ready
  // is refused. ResetPacketCounter passes in ReceivedCache, Register and Login in LoadedMap, and
  // none of them changes the status. A refused message leaves it alone too.
  const Step steps[] = {
      {SvPacket::Cache, false, S::Initial},
      {SvPacket::Ready, true, S::Ready},
      {SvPacket::Ready, false, S::Ready},
      {SvPacket::Loaded, false, S::Ready},
      {SvPacket::Cache, true, S::ReceivedCache},
      {SvPacket::ResetPacketCounter, true, S::ReceivedCache},
      {SvPacket::Login, false, S::ReceivedCache},
      {SvPacket::Loaded, true, S::LoadedMap},
      {SvPacket::ResetPacketCounter, false, S::LoadedMap},
      {SvPacket::Register, true, S::LoadedMap},
      {SvPacket::Login, true, S::LoadedMap},
      {SvPacket::TransferView, false, S::LoadedMap},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(c.ApplyHandshake(s.id), s.accepted) << ToString(s.id);
    EXPECT_EQ(c.connectionStatus, s.after) << ToString(s.id);
  }
}

// Keeps what is sent; the transport's other duties are no-ops.
class SentPackets final : public engine::NetHost {
 public:
  struct Sent {
    engine::PeerId peer;
    engine::Delivery delivery;
    Bytes bytes;
  };
  std::vector<Sent> sent;
  std::uint32_t rtt = 0;

  bool IsSet() const override { return true; }
  const std::string& Error() const override { return error_; }
  std::uint16_t Port() const override { return 0; }
  std::optional<engine::PeerId> Connect(const std::string&, std::uint16_t, std::uint32_t) override {
    return std::nullopt;
  }
  int Service(engine::NetEvent&) override { return 0; }
  bool Send(engine::PeerId peer, std::span<const std::uint8_t> bytes, engine::Delivery d) override {
    // The span refers to memory of the sender, which may be rewritten for the next message, so the
    // bytes are copied.
    sent.push_back({peer, d, Bytes(bytes.begin(), bytes.end())});
    return true;
  }
  void DisconnectNow(engine::PeerId, std::uint32_t) override {}
  void DisconnectLater(engine::PeerId, std::uint32_t) override {}
  void SetTimeout(engine::PeerId, const engine::PeerTimeout&) override {}
  void SetThrottle(engine::PeerId, const engine::PeerThrottle&) override {}
  std::uint32_t RoundTripTime(engine::PeerId) const override { return rtt; }
  std::string Address(engine::PeerId) const override { return {}; }
  bool IsConnected(engine::PeerId) const override { return true; }
  void Flush() override {}

 private:
  std::string error_;
};

TEST(PacketInfo, HoldsTheMessageAndReplaysItWithItsFlags) {
  Buffers::writer.SeekZero();
  Buffers::writer.WriteClPacket(ClPacket::GameMessage);
  // One byte of id, one for the first value and four for the int make the 6 bytes checked below.
  // The int goes out low byte first, as 02 03 04 05, unlike the big-endian order of MyConverter.
  Buffers::WriteObject(std::uint8_t{1}, 0x05040302);
  Bytes message(Buffers::Message().begin(), Buffers::Message().end());
  ASSERT_EQ(message.size(), 6u);
  Buffers::WriteObject(std::uint8_t{7});  // the 7-byte message
  // Takes its own copy of the 7 bytes written so far. The writer is then rewound and filled with
  // other text to show that the held packet does not depend on it.
  PacketInfo held(Channel::Unsequenced);
  EXPECT_EQ(held.buffer.size(), 7u);

  Buffers::writer.SeekZero();
  Buffers::WriteObject(std::string(100, 'x'));  // something else in between

  SentPackets host;
  held.SendToPlayer(host, 9);
  ASSERT_EQ(host.sent.size(), 1u);
  EXPECT_EQ(host.sent[0].peer, 9u);
  EXPECT_EQ(host.sent[0].delivery, engine::Delivery::Unsequenced);
  EXPECT_EQ(host.sent[0].bytes, (Bytes{0x09, 0x01, 0x02, 0x03, 0x04, 0x05, 0x07}));
  // Sending replays the held bytes through the shared writer, which therefore stands at 7.
  // Whatever was being written there before is overwritten.
  EXPECT_EQ(Buffers::writer.Position(), 7);

  host.rtt = 125;
  // The transport reports 125 and CustomRTT divides by 1000, giving 0.125.
  EXPECT_FLOAT_EQ(Util::CustomRTT(host, 9), 0.125f);
}

}  // namespace
}  // namespace qw
