// The view, dialog, phone, records, permission and action-list messages
// from the server's bytes, against a recording interface: menu messages
// read nothing while their menu is closed, indices and JSON from the server
// are checked, and a message for the open conversation is answered with
// exactly one ReadMessage to a real loopback host.
#include <cmath>
#include <numbers>

#include "engine/audio/VoiceCodec.h"
#include "engine/log/Log.h"
#include "tests/client/HandServer.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// Takes HandlerTest as it is. The tests lean on Deliver, which hands the client a message with the
// body the lambda writes, and on ui.calls, which lists in order what the handlers asked of the
// interface.
struct DialogHandlers : test::HandlerTest {};

// A call's frames play through the local player's own voice; a nearby
// voice goes to its speaker's, and one from no player is dropped.
TEST_F(DialogHandlers, ACallIsHeardThroughTheOwnVoice) {
  std::string error;
  // The decoder is set by hand, with the same 16000 Hz and one channel as the encoder, since the
  // frames have to be decodable by the client.
  m->decoder = engine::VoiceDecoder::Create(16000, 1, error);
  auto encoder = engine::VoiceEncoder::Create(16000, 1, 2048, error);
  ASSERT_TRUE(m->decoder && encoder) << error;
  // 960 samples at 16000 Hz are 60 ms, which makes one voice frame.
  std::array<float, 960> tone{};
  for (size_t i = 0; i < tone.size(); ++i)
    tone[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440 * static_cast<float>(i) / 16000);
  std::array<uint8_t, 960> packet{};
  const int n = encoder->Encode(tone, packet);
  // The result is a byte count that becomes a size below, so a failure has to be caught before the
  // cast.
  ASSERT_GT(n, 0);
  const std::span<const uint8_t> frame(packet.data(), static_cast<size_t>(n));
  // A call carries the frame alone, while nearby voice names its speaker first; that is why a call
  // needs the local player to have a voice to play through.
  auto call = [&] { Deliver(ClPacket::VoiceCall, [&](MyWriter& w) { w.WriteByteArray(frame); }); };
  auto nearby = [&](int32_t speaker) {
    Deliver(ClPacket::VoiceChat, [&](MyWriter& w) {
      w.WriteInt32(speaker);
      w.WriteByteArray(frame);
    });
  };
  call();  // no local player yet
  EXPECT_TRUE(m->voiceRings.empty());
  AddPlayer(10, true, "Ann");
  AddPlayer(11, false, "Bob");
  call();
  nearby(11);
  nearby(99);
  // Rings are keyed by player id. The call is found under the local player's 10, Bob's voice under
  // 11, and the unknown 99 has made none.
  ASSERT_EQ(m->voiceRings.size(), 2u);
  // One decoded frame of 960 samples in each ring, so the call that came before there was a local
  // player was not kept for later.
  EXPECT_EQ(m->voiceRings.at(10).dataIndex, 960);
  EXPECT_EQ(m->voiceRings.at(11).dataIndex, 960);
}

TEST_F(DialogHandlers, ProgressOfAnotherPlayerStartsNoBar) {
  AddPlayer(10, true, "Ann");
  AddPlayer(11, false, "Bob");
  ui.calls.clear();
  // The local player's id comes last, so a bar wrongly started for Bob or for the unknown id would
  // show up as an extra call.
  for (int32_t id : {11, 99, 10})
    Deliver(ClPacket::StartProgress, [&](MyWriter& w) {
      w.WriteInt32(id);
      w.WriteSingle(3);
    });
  EXPECT_EQ(ui.calls, std::vector<std::string>{"progress 3.000000"});
}

TEST_F(DialogHandlers, MenuMessagesAreDroppedWhileTheirMenuIsClosed) {
  auto probe = [&] {
    Deliver(ClPacket::HackingProbe, [](MyWriter& w) {
      w.WriteSingle(1);
      w.WriteSingle(2);
      w.WriteSingle(0.5f);
      w.WriteBoolean(true);
      w.WriteByte(7);
    });
  };
  probe();
  // A dropped message must not leave bytes behind that could be taken for the next one.
  EXPECT_EQ(Unread(), 0u);
  EXPECT_TRUE(ui.calls.empty());
  ui.open = OpenMenu::Hacking;
  probe();
  EXPECT_EQ(ui.calls, std::vector<std::string>{"probe 7"});

  auto update = [&] {
    Deliver(ClPacket::VoteUpdate, [](MyWriter& w) {
      w.WriteInt32(4);
      w.WriteInt32(1);
    });
  };
  // The hacking menu is open here, which is not the menu this message belongs to, so it is dropped
  // just as with no menu at all.
  update();
  EXPECT_EQ(Unread(), 0u);
  EXPECT_FALSE(ui.Has("votes 4 1"));
  engine::LogCapture log;
  const int32_t votes = static_cast<int32_t>(ShManager::Current()->votes.size());
  // One index just past the end, one below zero and one valid. With two votes these would be 2, -1
  // and 0, and only the last may reach the interface.
  for (int32_t vote : {votes, -1, 0})
    Deliver(ClPacket::StartVote, [&](MyWriter& w) {
      w.WriteInt32(vote);
      w.WriteInt32(33);
    });
  EXPECT_TRUE(log.Contains(fmt::format("[CLIENT] No vote {0}", votes)));
  // The test has not touched ui.open since the earlier update was dropped, so it is the accepted
  // StartVote that lets this one through.
  update();
  EXPECT_EQ(ui.calls.back(), "votes 4 1");
  EXPECT_TRUE(ui.Has("vote 0 33"));

  // Trade buttons only while the trade menu is open.
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ui.calls.clear();
  Deliver(ClPacket::SelfFinalized, [](MyWriter&) {});
  // With another menu open the message changes neither the player nor the interface, which the
  // list of calls at the end confirms.
  EXPECT_FALSE(me->lockedTrade);
  ui.open = OpenMenu::Trade;
  Deliver(ClPacket::SelfFinalized, [](MyWriter&) {});
  EXPECT_TRUE(me->lockedTrade);
  // The player's own finalizing locks the trade until the other side has finalized too; then it is
  // unlocked for the confirmation.
  Deliver(ClPacket::OtherFinalized, [](MyWriter&) {});
  EXPECT_FALSE(me->lockedTrade);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"trade waiting", "trade confirm"}));
}

TEST_F(DialogHandlers, PhoneScreensOpenWithCheckedRecords) {
  // The records come out without the spaces they were sent with, since they are parsed and written
  // anew and not passed on as text.
  Deliver(ClPacket::AppDeposit, [](MyWriter& w) {
    w.WriteInt32(0);
    w.WriteString("12:00");
    w.WriteInt32(250);
    w.WriteString(R"([{"amount": 5, "time": "2026-12-28T02:00:00+00:00"}])");
  });
  engine::LogCapture log;
  // Broken JSON does not keep the screen from opening; it opens with an empty list and the log
  // names the failure.
  Deliver(ClPacket::AppContacts, [](MyWriter& w) {
    w.WriteInt32(3);
    w.WriteString("12:01");
    w.WriteString("[{not json");
  });
  Deliver(ClPacket::AppMessage, [](MyWriter& w) {
    w.WriteInt32(3);
    w.WriteString("12:02");
    // Valid JSON of the wrong shape: this screen takes an object, so the array is replaced by an
    // empty one.
    w.WriteString("[]");  // a conversation is one record
  });
  EXPECT_EQ(ui.calls,
            (std::vector<std::string>{
                R"(phone 6 0 12:00 [{"amount":5,"time":"2026-12-28T02:00:00+00:00"}] 250)",
                "phone 1 3 12:01 [] 0", "phone 8 3 12:02 {} 0"}));
  EXPECT_TRUE(log.Contains("[CLIENT] Phone records does not parse"));
}

TEST_F(DialogHandlers, RecordsPermissionsAndActionLists) {
  Deliver(ClPacket::BanState, [](MyWriter& w) {
    w.WriteString("127.0.0.9");
    w.WriteBoolean(true);
  });
  // With the ban list open, the same message also clears its entries, and does so before it shows
  // the text. The first one, sent with the list closed, shows the text only.
  ui.open = OpenMenu::BanRecords;
  Deliver(ClPacket::BanState, [](MyWriter& w) {
    w.WriteString("127.0.0.9");
    w.WriteBoolean(false);
  });
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"message IP: 127.0.0.9 Ban State: True",
                                                "clear bans 127.0.0.9",
                                                "message IP: 127.0.0.9 Ban State: False"}));
  // This parses, but it is an object where a list is wanted, so banRecords becomes an empty array
  // that can still be walked through.
  Deliver(ClPacket::BanRecords, [](MyWriter& w) { w.WriteString(R"({"IP": "x"})"); });
  EXPECT_TRUE(m->banRecords.is_array() && m->banRecords.empty());

  // Before the server has sent the permissions, none is granted.
  EXPECT_FALSE(m->HasPermissionClient(static_cast<PermEnum>(0)));
  // Each byte stands for the permission of its position. Here 0 is refused and 1 granted, while 2
  // lies past the end and counts as refused instead of being read.
  Deliver(ClPacket::Permissions, [](MyWriter& w) { w.WriteByteArray(std::vector<uint8_t>{0, 1}); });
  EXPECT_FALSE(m->HasPermissionClient(static_cast<PermEnum>(0)));
  EXPECT_TRUE(m->HasPermissionClient(static_cast<PermEnum>(1)));
  EXPECT_FALSE(m->HasPermissionClient(static_cast<PermEnum>(2)));

  for (auto [event, type] : {std::pair{"Paint", "ShMountable"}, std::pair{"Nowhere", ""}})
    Deliver(ClPacket::AddTypeAction, [&](MyWriter& w) {
      w.WriteString(event);
      w.WriteString(type);
      w.WriteString("Label");
    });
  ASSERT_EQ(m->TypeActions().size(), 1u);
  EXPECT_EQ(m->TypeActions()[0].eventName, "Paint");
  Deliver(ClPacket::RemoveTypeAction, [](MyWriter& w) { w.WriteString("Paint"); });
  EXPECT_TRUE(m->TypeActions().empty());

  // Both messages use the event name "dance", so the second replaces the label of the first and
  // the list does not grow.
  for (auto label : {"Dance", "Dance again"})
    Deliver(ClPacket::AddSelfAction, [&](MyWriter& w) {
      w.WriteString("dance");
      w.WriteString(label);
    });
  ASSERT_EQ(m->selfActions.size(), 1u);
  EXPECT_EQ(m->selfActions[0].second, "Dance again");
  Deliver(ClPacket::RemoveSelfAction, [](MyWriter& w) { w.WriteString("dance"); });
  EXPECT_TRUE(m->selfActions.empty());

  // Dynamic actions are stored on the player they are sent for, keyed by event name, so the
  // removal needs only the id and that name.
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  Deliver(ClPacket::AddDynamicAction, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("wave");
    w.WriteString("Wave");
  });
  EXPECT_EQ(bob->dynamicActions.at("wave"), "Wave");
  Deliver(ClPacket::RemoveDynamicAction, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("wave");
  });
  EXPECT_TRUE(bob->dynamicActions.empty());

  // A second call replaces the first panel; a cancel closes it.
  Deliver(ClPacket::Call, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteBoolean(true);
  });
  // Emptied after the call came in, so that the two cancels are all that is counted. The second
  // finds no call open and adds nothing.
  ui.calls.clear();
  Deliver(ClPacket::CallCanceled, [](MyWriter&) {});
  Deliver(ClPacket::CallCanceled, [](MyWriter&) {});
  EXPECT_EQ(ui.calls, std::vector<std::string>{"call canceled"});
}

// The client connected to a hand-driven host, so its requests are seen;
// the host exists before the client that connects to it.
struct WithServer {
  test::HandServer server;
};
// The order of the bases matters: the server is built first, so its port is known when the
// client's arguments are made, and it is destroyed last.
struct ConnectedDialogs : WithServer, test::HandlerTest {
  ConnectedDialogs() : test::HandlerTest(Args(server)) {}
  // Static, because it runs before HandlerTest is constructed. It points the client at the port
  // the host was given on the loopback address.
  static std::vector<std::string> Args(const test::HandServer& s) {
    return {"-connect", "127.0.0.1:" + std::to_string(s.host->Port())};
  }
  void SetUp() override {
    test::HandlerTest::SetUp();
    // Connecting takes both ends, so the host is serviced inside the condition while the client
    // runs its frames.
    ASSERT_TRUE(f.RunUntil([&] {
      server.Service();
      return m->connected();
    }));
  }
  // The read marks the server has had so far, once the first came; a
  // quiet moment after it lets one too many show.
  int ReadMessages() {
    // Counts from the start of the connection and not since the last call, so an unchanged result
    // means that no new mark was sent. The empty check comes first, as the id is read from byte 0.
    auto count = [&] {
      int n = 0;
      for (const auto& p : server.Received())
        n += !p.empty() && p[0] == static_cast<uint8_t>(SvPacket::ReadMessage);
      return n;
    };
    EXPECT_TRUE(f.RunUntil([&] {
      server.Service();
      return count() > 0;
    }));
    // The condition never holds, so this runs for the full 150 ms and its result is of no
    // interest.
    f.RunUntil(
        [&] {
          server.Service();
          return false;
        },
        std::chrono::milliseconds(150));
    return count();
  }
  // Delivers a chat message from Bob's id 11 with 3 unread. The bool is formatted as true or
  // false, which is valid JSON, and the doubled braces come out as single ones.
  void Add(const char* chat, bool self) {
    Deliver(ClPacket::AppAddMessage, [&](MyWriter& w) {
      w.WriteString(chat);
      w.WriteInt32(11);
      w.WriteInt32(3);
      w.WriteString(fmt::format(R"({{"self": {0}, "message": "hi"}})", self));
    });
  }
};

TEST_F(ConnectedDialogs, AMessageForTheOpenConversationIsMarkedReadOnce) {
  AddPlayer(10, true, "Ann");
  AddPlayer(11, false, "Bob");
  ui.open = OpenMenu::AppMessage;
  ui.conversation = "Bob";
  ui.calls.clear();
  Add("Bob", false);
  EXPECT_EQ(ReadMessages(), 1);
  // The player's own message is appended to the conversation but not marked as read, so the total
  // stays at one.
  Add("Bob", true);
  EXPECT_EQ(ReadMessages(), 1);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{R"(append {"self":false,"message":"hi"})",
                                                R"(append {"self":true,"message":"hi"})"}));
  for (const auto& p : server.Received())
    if (!p.empty() && p[0] == static_cast<uint8_t>(SvPacket::ReadMessage)) {
      MyReader r = msg::Open(p);
      // Skips the id compared above, so that the fields follow.
      r.ReadByte();
      EXPECT_EQ(r.ReadInt32(), 4);
      EXPECT_EQ(r.ReadString(), "Bob");
    }

  ui.calls.clear();
  // With only the inbox open, its entry is refreshed, a notice is shown and the unread count set,
  // but the message does not count as read.
  ui.open = OpenMenu::AppInbox;
  Add("Bob", false);
  EXPECT_EQ(ui.calls,
            (std::vector<std::string>{"inbox Bob https://pictures.test/Bob",
                                      "message Message received from Bob", "unread 3 true"}));
  ui.calls.clear();
  ui.open = OpenMenu::None;
  Add("Cid", false);
  EXPECT_EQ(ui.calls,
            (std::vector<std::string>{"message Message received from Cid", "unread 3 true"}));
  // Still the one mark from the open conversation; neither the inbox nor the closed phone has sent
  // another.
  EXPECT_EQ(ReadMessages(), 1);
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// An entity's action list is kept once made; a dynamic or type action the
// server adds or removes later is in the next list, not only in the next
// entity's.
TEST_F(DialogHandlers, ActionsAddedOrRemovedLaterAreInTheNextList) {
  ShPlayer* bob = AddPlayer(11, false, "Bob");
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(bob->clEntity, nullptr);
  auto has = [&](const std::string& label) {
    // The list is fetched anew on every call, since it may be rebuilt between two calls and a kept
    // reference could go stale.
    for (const ActionInfo& a : bob->clEntity->Actions())
      if (a.translation.Text() == label) return true;
    return false;
  };
  EXPECT_FALSE(has("Wave"));  // the list is made here
  Deliver(ClPacket::AddDynamicAction, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("wave");
    w.WriteString("Wave");
  });
  EXPECT_TRUE(has("Wave"));
  Deliver(ClPacket::RemoveDynamicAction, [](MyWriter& w) {
    w.WriteInt32(11);
    w.WriteString("wave");
  });
  EXPECT_FALSE(has("Wave"));
  // This action is added for a type and not for Bob, yet the list he already has must take it up,
  // because he is a ShPlayer.
  Deliver(ClPacket::AddTypeAction, [](MyWriter& w) {
    w.WriteString("Frisk");
    w.WriteString("ShPlayer");
    w.WriteString("Frisk");
  });
  EXPECT_TRUE(has("Frisk"));
  Deliver(ClPacket::RemoveTypeAction, [](MyWriter& w) { w.WriteString("Frisk"); });
  EXPECT_FALSE(has("Frisk"));
}

// A player who leaves takes his voice along; another player's stays.
TEST_F(DialogHandlers, ADepartedPlayersVoiceGoesWithHim) {
  ASSERT_NE(AddPlayer(11, false, "Bob"), nullptr);
  ASSERT_NE(AddPlayer(12, false, "Cid"), nullptr);
  // The rings are put in by hand without a source to play through, as the test is only about which
  // keys remain.
  m->voiceRings.emplace(11, VoiceRing(nullptr));
  m->voiceRings.emplace(12, VoiceRing(nullptr));
  // The departing player's id is also the key of his ring, so exactly that entry can be removed
  // with the entity.
  Deliver(ClPacket::DestroyEntity, [](MyWriter& w) { w.WriteInt32(11); });
  EXPECT_FALSE(m->voiceRings.contains(11));
  EXPECT_TRUE(m->voiceRings.contains(12));
}

}  // namespace
}  // namespace qw
