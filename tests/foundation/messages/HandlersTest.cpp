// Rows made from the message type: the row's id is the definition's, the
// handler gets the whole message decoded, a message that does not read
// never reaches it, and a run of records is left to the handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages/Handlers.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientPlay.h"

namespace qw {
namespace {

struct Owner {
  std::vector<std::string> calls;
  void Mount(const msg::cl::Mount& m) {
    calls.push_back("mount " + std::to_string(m.playerID) + " " + std::to_string(m.ammo));
  }
  void Poses(const msg::cl::UpdateSmooth&, MyReader& records) {
    msg::cl::PoseRecord pose;
    while (records.Remaining() > 0) {
      msg::Read(records, pose);
      calls.push_back("pose " + std::to_string(pose.entityID));
    }
  }
  void Spawn(const msg::cl::Spawn&) { calls.push_back("spawn"); }
  void SpawnUnread(const ReadError&) { calls.push_back("spawn unread"); }
};

using Table = HandlerTable<ClPacket, msg::Decoding<Owner>>;

// Puts a message in the shared reader with its id read, as a dispatch does.
template <class... R>
void Receive(const auto& message, const R&... records) {
  std::vector<std::uint8_t> bytes(512);
  MyWriter w{std::span<std::uint8_t>(bytes)};
  msg::Encode(w, message);
  (msg::Append(w, records), ...);
  ASSERT_TRUE(Buffers::Receive(w.Written()));
  Buffers::reader.SeekZero();
  Buffers::reader.ReadByte();
}

TEST(HandlerRows, TheRowTakesItsIdFromTheDefinitionAndHandsOverTheDecodedMessage) {
  Table table;
  table.Add({msg::Row<&Owner::Mount>(), msg::Row<&Owner::Poses>(),
             msg::Row<&Owner::Spawn, &Owner::SpawnUnread>()});
  EXPECT_TRUE(table.HasRow(ClPacket::Mount));
  EXPECT_TRUE(table.HasRow(ClPacket::UpdateSmooth));
  EXPECT_TRUE(table.HasRow(ClPacket::Spawn));
  EXPECT_FALSE(table.HasRow(ClPacket::Dismount));
  Owner o;
  Receive(msg::cl::Mount{42, 7, 1, 30});
  (*table.Find(ClPacket::Mount))(o);
  Receive(msg::cl::UpdateSmooth{}, msg::cl::PoseRecord{5, {}, {}}, msg::cl::PoseRecord{6, {}, {}});
  (*table.Find(ClPacket::UpdateSmooth))(o);
  EXPECT_EQ(o.calls, (std::vector<std::string>{"mount 42 30", "pose 5", "pose 6"}));
}

TEST(HandlerRows, AMessageThatDoesNotReadNeverReachesItsHandler) {
  Table table;
  table.Add({msg::Row<&Owner::Mount>(), msg::Row<&Owner::Spawn, &Owner::SpawnUnread>()});
  Owner o;
  // A Mount without its last field, a Spawn of its id alone.
  ASSERT_TRUE(Buffers::Receive(std::vector<std::uint8_t>{static_cast<std::uint8_t>(ClPacket::Mount),
                                                         42, 0, 0, 0, 7, 0, 0, 0, 1}));
  Buffers::reader.SeekZero();
  Buffers::reader.ReadByte();
  EXPECT_THROW((*table.Find(ClPacket::Mount))(o), ReadError);
  ASSERT_TRUE(
      Buffers::Receive(std::vector<std::uint8_t>{static_cast<std::uint8_t>(ClPacket::Spawn)}));
  Buffers::reader.SeekZero();
  Buffers::reader.ReadByte();
  (*table.Find(ClPacket::Spawn))(o);
  EXPECT_EQ(o.calls, std::vector<std::string>{"spawn unread"});
}

TEST(HandlerRows, ATableWithoutTheRowOfAnIdFailsItsCheckNamingIt) {
  Table table;
  table.Add({msg::Row<&Owner::Mount>()});
  try {
    table.CheckComplete();
    FAIL() << "a table of one row passed";
  } catch (const HandlerTableError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("Dismount"), std::string::npos);
    EXPECT_EQ(what.find("Mount,"), std::string::npos);
  }
  // A second row of the same message is refused.
  EXPECT_THROW(table.Add({msg::Row<&Owner::Mount>()}), HandlerTableError);
}

}  // namespace
}  // namespace qw
