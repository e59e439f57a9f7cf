// The phone and the bank of the server player on a headless server scene
// with a real server manager, a real database file, a recording transport
// and game time on a simulated clock: contact and blocked lists with their
// limits, conversations and their unread counts, a message to an offline
// account stored at once and found at its next login, calls through their
// ring, answer and hang-up, voice routing, the bank and service calls.
#include <gtest/gtest.h>

#include "engine/core/Scenes.h"
#include "engine/physics/BoxCollider.h"
#include "entities/items/ItemClasses.h"
#include "foundation/Buffers.h"
#include "foundation/DeltaInv.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Json;

// Everything the server sends through this world lands in host, so a test can read the packets per
// connection and wipe them between steps.
struct RecordingWorld : StandInWorld {
  test::RecordingNetHost host;
  engine::NetHost* Host() override { return &host; }
};

// The new job carries no index of its own. SetUp numbers the jobs once all of them are in the
// list.
JobInfo* NewJob(const char* name) {
  return new JobInfo(nullptr, name, "", CharacterType::All, 0, GroupIndex::Citizen, 0, {}, 1, 0, {},
                     {});
}

// Tests drive the server side directly: Spawn makes a player with a connection of its own, a call
// on its SvPlayer stands for a client request, and the helpers below decode what the recording
// host holds for that connection. Time moves only when a test calls Advance.
struct Phone : test::ServerWorldFixture {
  test::TempDir dir{"qwphone"};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  // Each Spawn takes the next number, so packets of one player are never mistaken for those of
  // another, even when a name is spawned again.
  engine::PeerId nextPeer = 50;
  // Prefab indexes, 0 until SetUp has added the templates and looked them up.
  std::int32_t money = 0, phone = 0;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    engine::Scenes::SetActive(&scene);
    // Ground to stand on through the seconds a call rings.
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    // The box is 1 high and centred at -0.5, so its top lies at height 0, where players are
    // spawned. It reaches 200 to each side of the origin.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
    // The templates below refer to classes by name, so the classes are registered before any
    // template text is parsed.
    RegisterItemClasses();
    for (const char* t : {
             R"({"name": "Money", "sh": {"class": "ShItem"}})",
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Phone", "sh": {"class": "ShPhone", "properties":
                 {"needItem": false, "availableApps": [0, 1, 2, 3, 4, 5, 6, 7]}},
                 "sv": {"class": "SvPhone"}})",
             R"({"name": "Teller", "sh": {"class": "ShEntity", "properties":
                 {"availableApps": [6, 7]}}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // These lookups find an entity only after its template has been added, hence their place
    // behind the loop.
    shm->money = sm->GetEntity("Money");
    shm->hands = sm->GetEntity("Hands");
    money = Util::GetPrefabIndex("Money");
    phone = Util::GetPrefabIndex("Phone");
    manager = scene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    manager->api = std::make_unique<QWAPI>();
    GameEvents::SetSink(&events);
    // The order fixes the indexes set below: Citizen is 0, Prisoner 1 and Medic 2. The service
    // call test relies on 2 being Medic and on 3 lying past the end.
    for (const char* job : {"Citizen", "Prisoner", "Medic"})
      manager->api->Jobs.emplace_back(NewJob(job));
    for (std::size_t i = 0; i < manager->api->Jobs.size(); ++i)
      manager->api->Jobs[i]->shared.jobIndex = static_cast<std::uint8_t>(i);
    manager->database = std::make_unique<Driver>(manager, (dir.path / "users.db").string(), "");
    // A fatal failure here keeps the test body from running against a database that did not open.
    ASSERT_TRUE(manager->database->Ready());
  }
  // The reverse of SetUp: the database is closed while its manager still exists, and the manager
  // is destroyed while the scene is still active.
  void TearDown() override {
    manager->database->Dispose();
    scene.DestroyImmediate(manager->gameObject());
    engine::Scenes::SetActive(nullptr);
    ServerWorldFixture::TearDown();
  }

  // A stored account of that name.
  void Store(const std::string& name) {
    User u;
    // The name doubles as the account ID, which is why tests can look an account up by player
    // name. Storing a name again puts a fresh User in place of the old one.
    u.ID = name;
    u.Profile = "https://profiles.test/" + name;
    manager->database->Users->Upsert(u);
  }
  // A human with a stored account and a phone in its hands.
  SvPlayer* Spawn(const std::string& name, engine::Vector3 at = {}, bool withPhone = true,
                  bool store = true) {
    // With store false the account stays as it is in the database. A login test needs that, since
    // Store would overwrite the messages waiting there.
    if (store) Store(name);
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), at);
    p->characterType = CharacterType::Human;
    p->isHuman = true;
    p->username = name;
    p->profile = "https://profiles.test/" + name;
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    // The connection must be set before a test reads packets, because To dereferences it without a
    // check.
    sv->connection = nextPeer++;
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    // Tests look at the host right after a call, so packets must go out at once instead of being
    // held.
    sv->holdPackets = false;
    // The phone must be equipped as well as owned: the bank test later switches to Hands and finds
    // the apps refused.
    if (withPhone) {
      p->AddToMyItems(phone, 1, false);
      p->SetEquipable(phone, true);
    }
    return sv;
  }
  void Clear() { world.host.sent.clear(); }
  std::vector<std::vector<std::uint8_t>> To(const SvPlayer* sv) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : world.host.To(*sv->connection)) out.push_back(p.bytes);
    return out;
  }
  // A reader over a kept copy of the message, behind its id.
  MyReader Fields(const std::vector<std::uint8_t>& bytes) {
    // The reader only views the bytes, and callers often pass a temporary such as Of(...)[0].
    // Keeping a copy in the fixture lets the reader outlive that argument.
    const auto& kept = kept_.emplace_back(bytes);
    MyReader r{std::span<const std::uint8_t>(kept)};
    // The first byte is the packet id. After this the reader stands at the first field.
    r.ReadByte();
    return r;
  }
  // A deque leaves its elements in place when it grows at the end, so earlier readers stay valid
  // while more messages are decoded. The copies live until the test ends.
  std::deque<std::vector<std::uint8_t>> kept_;
  // Keeps the order of sending, so at(0) is the oldest match since the last Clear and back() the
  // newest.
  std::vector<std::vector<std::uint8_t>> Of(const SvPlayer* sv, ClPacket id) const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& b : To(sv))
      if (static_cast<ClPacket>(b[0]) == id) out.push_back(b);
    return out;
  }
  // Collects each text since the last Clear, so a test that does not clear between two calls sees
  // the answers to both.
  std::vector<std::string> Said(const SvPlayer* sv) {
    std::vector<std::string> out;
    for (const auto& b : Of(sv, ClPacket::GameMessage)) out.push_back(Fields(b).ReadString());
    return out;
  }
  // The JSON list of the last screen message of that id.
  Json Screen(const SvPlayer* sv, ClPacket id) {
    auto all = Of(sv, id);
    // No such message gives a null Json, which lets a test fail on its expectation instead of
    // reading past an empty list.
    if (all.empty()) return nullptr;
    MyReader r = Fields(all.back());
    // Fields are read strictly in order, so the integer and the string in front of the list must
    // be consumed even though no test uses them here.
    r.ReadInt32();
    r.ReadString();
    // The two bank screens carry one more integer before the list. Without this read the string
    // would be taken from the wrong position.
    if (id == ClPacket::AppDeposit || id == ClPacket::AppWithdraw) r.ReadInt32();
    return Json::parse(r.ReadString());
  }
  static std::vector<std::string> Names(const Json& list) {
    std::vector<std::string> out;
    for (const Json& e : list) out.push_back(e["playerName"].get<std::string>());
    return out;
  }
};

TEST_F(Phone, ContactListsTakeKnownAccountsOnceAndAtMostThirty) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* bob = Spawn("bob");
  Store("cal");
  struct Case {
    const char* what;
    std::string nameOrID;
    std::vector<std::string> said;
    // Whether the contact list is sent back to the client. That happens only when the call changed
    // the list.
    bool resent;
  } cases[] = {
      {"oneself by name", "ada", {}, false},
      {"oneself by ID", std::to_string(ada->player->ID), {}, false},
      {"an online player by ID", std::to_string(bob->player->ID), {}, true},
      {"a stored account", "cal", {}, true},
      {"one already listed", "cal", {}, false},
      {"nobody", "zed", {"Player not found"}, false},
  };
  // The cases build on each other: the second "cal" is a duplicate only because the first was
  // accepted, and the list checked afterwards holds what the loop added, bob and then cal.
  for (const Case& c : cases) {
    Clear();
    // The leading 0 names no teller or other entity, so the app is used through the player's own
    // equipped phone.
    ada->SvAddContact(0, c.nameOrID);
    EXPECT_EQ(Said(ada), c.said) << c.what;
    EXPECT_EQ(Of(ada, ClPacket::AppContacts).size(), c.resent ? 1u : 0u) << c.what;
  }
  Clear();
  ada->SvAppContacts(0);
  const Json list = Screen(ada, ClPacket::AppContacts);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["playerName"], "bob");
  EXPECT_EQ(list[0]["lastSeen"], "Online");
  EXPECT_EQ(list[0]["profileURL"], "https://profiles.test/bob");
  EXPECT_EQ(list[1]["playerName"], "cal");
  EXPECT_NE(list[1]["lastSeen"], "Online");

  // A deleted account leaves the list when it is next shown.
  manager->database->Users->Delete("cal");
  Clear();
  ada->SvAppContacts(0);
  EXPECT_EQ(Names(Screen(ada, ClPacket::AppContacts)), std::vector<std::string>{"bob"});

  // Twenty-nine stored accounts and then bob make exactly thirty, the most the list takes.
  for (int i = 0; i < 29; ++i) {
    Store("n" + std::to_string(i));
    ada->SvAddBlocked(0, "n" + std::to_string(i));
  }
  ada->SvAddBlocked(0, "bob");
  ASSERT_EQ(ada->appBlocked.size(), 30u);
  Clear();
  // The account of cal was deleted above, so "List full" rather than "Player not found" shows that
  // the limit is checked before the name is looked up.
  ada->SvAddBlocked(0, "cal");
  EXPECT_EQ(Said(ada), std::vector<std::string>{"List full"});
  // Nobody called zed is on the blocked list, which gives the second text. Removing bob from the
  // contacts succeeds silently, and "List full" is still there because nothing was cleared in
  // between.
  ada->SvRemoveBlocked(0, "zed");
  ada->SvRemoveContact(0, "bob");
  EXPECT_EQ(Said(ada), (std::vector<std::string>{"List full", "Contact doesn't exist"}));
  EXPECT_TRUE(ada->appContacts.empty());
}

TEST_F(Phone, AThirtyFirstConversationAndAThirtyFirstMessageDropTheOldestWithTheirUnread) {
  // RecordMessage works on the two containers passed in, so no player is needed. It returns by how
  // much the total of unread messages changed, and the caller keeps the sum.
  Json conversations = Json::object();
  std::vector<std::string> messengers;
  int unread = 0;
  for (int i = 0; i < 30; ++i)
    unread += SvPlayer::RecordMessage("p" + std::to_string(i), "", "hi", false, conversations,
                                      messengers);
  // The least recent one (p0) spoke twice, then a 31st partner writes.
  unread += SvPlayer::RecordMessage("p0", "", "again", false, conversations, messengers);
  EXPECT_EQ(unread, 31);
  // The new partner adds one unread message and the dropped one takes one away, so this call
  // returns 0. The victim is p1, not p0, because the second message moved p0 to the recent end of
  // the order.
  unread += SvPlayer::RecordMessage("p30", "", "hi", false, conversations, messengers);
  EXPECT_EQ(messengers.size(), 30u);
  EXPECT_FALSE(conversations.contains("p1"));
  EXPECT_EQ(messengers.front(), "p2");
  EXPECT_EQ(messengers.back(), "p30");
  EXPECT_EQ(unread, 31);  // p1's one unread message went with it

  Json one = Json::object();
  std::vector<std::string> order;
  int total = 0;
  // Messages "0" to "4" fall out as "30" to "34" arrive, leaving "5" in front. An unread message
  // that is dropped leaves the count too, so the sum stops at 30 instead of 35.
  for (int i = 0; i < 35; ++i)
    total += SvPlayer::RecordMessage("ann", "", std::to_string(i), false, one, order);
  EXPECT_EQ(one["ann"]["messages"].size(), 30u);
  EXPECT_EQ(one["ann"]["messages"][0]["message"], "5");
  EXPECT_EQ(one["ann"]["unreadCount"], 30);
  EXPECT_EQ(total, 30);
  // Own messages count nothing.
  EXPECT_EQ(SvPlayer::RecordMessage("ann", "", "mine", true, one, order), 0);
  EXPECT_EQ(one["ann"]["unreadCount"], 30);
}

TEST_F(Phone, AMessageToAnOfflineAccountIsStoredAtOnceAndFoundAtItsNextLogin) {
  SvPlayer* ada = Spawn("ada");
  Store("bob");
  Store("cal");
  {
    // A conversation list stored in a shape no writer makes is replaced.
    User cal = *manager->database->Users->FindById("cal");
    cal.Persistent.AppMessages = R"({"ada": 7})";
    // A block list that is not empty but lacks ada must not stop her message.
    cal.Persistent.AppBlocked = {"zed"};
    manager->database->Users->Upsert(cal);
  }
  ada->SvAddMessage(0, "bob", "see you at noon");
  ada->SvAddMessage(0, "cal", "hello");
  EXPECT_TRUE(Said(ada).empty());

  // Read from the database with no save, logout or step of time after the message, which proves
  // the write was immediate.
  const User bob = *manager->database->Users->FindById("bob");
  EXPECT_EQ(bob.Persistent.UnreadMessages, 1);
  EXPECT_EQ(bob.Persistent.LastMessengers, std::vector<std::string>{"ada"});
  const Json stored = Json::parse(bob.Persistent.AppMessages);
  EXPECT_EQ(stored["ada"]["messages"][0]["message"], "see you at noon");
  // Each side keeps its own copy: self is false in the recipient's and true in the sender's,
  // checked further down.
  EXPECT_EQ(stored["ada"]["messages"][0]["self"], false);
  EXPECT_EQ(stored["ada"]["profileURL"], "https://profiles.test/ada");
  EXPECT_EQ(
      Json::parse(
          manager->database->Users->FindById("cal")->Persistent.AppMessages)["ada"]["messages"]
          .size(),
      1u);

  // The sender's own copy, and what it was told.
  EXPECT_EQ(ada->unreadMessages, 0);
  EXPECT_EQ(ada->lastMessengers, (std::vector<std::string>{"bob", "cal"}));
  {
    // The fields come in the order partner name, player ID, unread count and the message as JSON.
    // The count stays 0 because the sender's own message is not unread.
    MyReader r = Fields(Of(ada, ClPacket::AppAddMessage).at(0));
    EXPECT_EQ(r.ReadString(), "bob");
    EXPECT_EQ(r.ReadInt32(), ada->player->ID);
    EXPECT_EQ(r.ReadInt32(), 0);
    EXPECT_EQ(Json::parse(r.ReadString())["self"], true);
  }

  // Bob logs in: his phone state comes from the database.
  SvPlayer* bobNow = Spawn("bob", {}, true, false);
  // Clearing first means the single UnreadMessages packet counted below can only come from loading
  // the data.
  Clear();
  User loaded;
  ASSERT_TRUE(manager->TryGetUserData("bob", loaded));
  bobNow->LoadPersistentData(loaded.Persistent);
  EXPECT_EQ(bobNow->unreadMessages, 1);
  ASSERT_EQ(Of(bobNow, ClPacket::UnreadMessages).size(), 1u);
  EXPECT_EQ(Fields(Of(bobNow, ClPacket::UnreadMessages)[0]).ReadInt32(), 1);
  // Opening the conversation marks it read: its own count and the player's total both fall from 1
  // to 0.
  bobNow->SvMessage(0, "ada");
  const Json shown = Screen(bobNow, ClPacket::AppMessage);
  EXPECT_EQ(shown["messages"][0]["message"], "see you at noon");
  EXPECT_EQ(shown["unreadCount"], 0);
  EXPECT_EQ(bobNow->unreadMessages, 0);
}

TEST_F(Phone, MessagesToOfflineAccountsAreStoredAtMostTenInTenSecondsPerSender) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* cal = Spawn("cal", {2, 0, 0});
  Store("bob");
  // Parsing with exceptions off gives a discarded value for text that is not JSON. That is not an
  // object, so an account without a stored conversation counts as 0.
  auto stored = [&] {
    const Json c = Json::parse(manager->database->Users->FindById("bob")->Persistent.AppMessages,
                               nullptr, false);
    return c.is_object() && c.contains("ada") ? c["ada"]["messages"].size() : size_t{0};
  };
  // All eleven are sent at the same moment of the simulated clock, so ten are stored and the last
  // is not.
  for (int i = 0; i < 11; ++i) ada->SvAddMessage(0, "bob", "note " + std::to_string(i));
  EXPECT_EQ(stored(), 10u);
  cal->SvAddMessage(0, "bob", "mine");  // another sender has a limit of its own
  EXPECT_EQ(
      Json::parse(
          manager->database->Users->FindById("bob")->Persistent.AppMessages)["cal"]["messages"]
          .size(),
      1u);
  // Half a second past the ten-second window, so ada may write again and the stored count goes
  // from 10 to 11.
  Advance(10.5);
  ada->SvAddMessage(0, "bob", "later");
  EXPECT_EQ(stored(), 11u);
}

TEST_F(Phone, MessagesToBlockersUnknownAccountsOrOneselfAreRefusedAndNothingIsStored) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* bob = Spawn("bob");
  Store("cal");
  // Two sources of a block are covered: bob is online and his list is in memory, while cal is
  // offline and hers is read from the stored account.
  bob->appBlocked = {"ada"};
  {
    User cal = *manager->database->Users->FindById("cal");
    cal.Persistent.AppBlocked = {"ada"};
    manager->database->Users->Upsert(cal);
  }
  struct Case {
    const char* to;
    std::vector<std::string> said;
  } cases[] = {
      {"ada", {"Cannot message self"}},
      {"zed", {"Player doesn't exist"}},
      {"cal", {"Message Blocked"}},
      {"bob", {"Message Blocked"}},
  };
  // Each round clears the host, so bob must be the last case for the notice he receives to be
  // found after the loop.
  for (const Case& c : cases) {
    Clear();
    ada->SvAddMessage(0, c.to, "psst");
    EXPECT_EQ(Said(ada), c.said) << c.to;
  }
  EXPECT_EQ(Said(bob), std::vector<std::string>{"Message from ada blocked"});
  // A message too long to store is refused before anything else.
  Clear();
  // An unknown name normally earns "Player doesn't exist". Silence here shows the length check
  // comes before the lookup.
  ada->SvAddMessage(0, "zed", std::string(SvPlayer::kMessageBytes + 1, 'x'));
  EXPECT_TRUE(Said(ada).empty());
  EXPECT_TRUE(bob->appMessages.empty());
  EXPECT_TRUE(ada->appMessages.empty());
  EXPECT_EQ(manager->database->Users->FindById("cal")->Persistent.AppMessages, "");
  EXPECT_FALSE(manager->database->Users->FindById("zed").has_value());

  // Opening a conversation that does not exist shows an empty one and stores nothing.
  ada->SvMessage(0, "cal");
  EXPECT_EQ(Screen(ada, ClPacket::AppMessage)["messages"], Json::array());
  EXPECT_TRUE(ada->appMessages.empty());
}

TEST_F(Phone, ACallRingsTenSecondsThenEndsWithAnEntryPerHistoryAsTheAnswerDecides) {
  enum class Answer { None, Decline, AcceptThenHangUp };
  struct Case {
    const char* what;
    Answer answer;
    bool status;
  } cases[] = {
      {"not answered", Answer::None, false},
      {"declined", Answer::Decline, false},
      {"answered, then hung up", Answer::AcceptThenHangUp, true},
  };
  // Both players are spawned anew for each case and destroyed at its end, so every case starts
  // with empty call histories and no call in progress.
  for (const Case& c : cases) {
    SvPlayer* ada = Spawn("ada");
    SvPlayer* bob = Spawn("bob", {2, 0, 0});
    Clear();
    ada->SvCall(0, "bob");
    ASSERT_EQ(Of(bob, ClPacket::Call).size(), 1u) << c.what;
    {
      MyReader r = Fields(Of(bob, ClPacket::Call)[0]);
      EXPECT_EQ(r.ReadInt32(), ada->player->ID);
      EXPECT_TRUE(r.ReadBoolean());
    }
    EXPECT_EQ(ada->callTarget.Get(), bob->player);
    EXPECT_EQ(bob->callTarget.Get(), ada->player);
    // Just short of the ten seconds, so an unanswered call must still be up.
    Advance(9.5);
    EXPECT_EQ(ada->callTarget.Get(), bob->player) << c.what << ": still ringing";
    if (c.answer == Answer::Decline) bob->SvCallReject();
    if (c.answer == Answer::AcceptThenHangUp) {
      bob->SvCallAccept();
      Advance(0.02);
      EXPECT_EQ(Of(ada, ClPacket::CallAccepted).size(), 1u);
      EXPECT_EQ(Of(bob, ClPacket::CallAccepted).size(), 1u);
      // Three times the ring time, to show that answering takes the call out of the timeout.
      Advance(30);
      EXPECT_TRUE(ada->callActive) << "an answered call does not time out";
      bob->SvCallReject();
    }
    // For the unanswered call this makes 10.5 seconds in all, past the limit. The two other cases
    // have already been ended by bob, and the extra short step lets the ending be carried out.
    Advance(1);
    Advance(0.02);
    EXPECT_EQ(ada->callTarget.Get(), nullptr) << c.what;
    EXPECT_EQ(bob->callTarget.Get(), nullptr) << c.what;
    EXPECT_FALSE(ada->caller);
    // One cancel packet per side, whichever way the call ended: a second would mean it was closed
    // twice.
    EXPECT_EQ(Of(ada, ClPacket::CallCanceled).size(), 1u) << c.what;
    EXPECT_EQ(Of(bob, ClPacket::CallCanceled).size(), 1u) << c.what;
    ASSERT_EQ(ada->appCalls.size(), 1u) << c.what;
    ASSERT_EQ(bob->appCalls.size(), 1u) << c.what;
    EXPECT_EQ(ada->appCalls[0]["playerName"], "bob");
    EXPECT_EQ(bob->appCalls[0]["playerName"], "ada");
    EXPECT_EQ(ada->appCalls[0]["status"], c.status) << c.what;
    EXPECT_EQ(bob->appCalls[0]["status"], c.status) << c.what;
    ada->player->Destroy();
    bob->player->Destroy();
    // Lets the destruction take effect before the next case spawns players with the same names.
    Advance(0.02);
  }
}

TEST_F(Phone, ACalleeWhoLeavesWhileItRingsLeavesTheCallerAnUnansweredEntry) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* bob = Spawn("bob", {2, 0, 0});
  ada->SvCall(0, "bob");
  Advance(1);
  ASSERT_EQ(ada->callTarget.Get(), bob->player);
  // From here on bob must not be touched. The entry checked below still has to carry his name and
  // profile although his player is gone.
  bob->player->Destroy();
  Advance(0.02);
  Advance(0.02);
  EXPECT_EQ(ada->callTarget.Get(), nullptr);
  EXPECT_FALSE(ada->caller);
  ASSERT_EQ(ada->appCalls.size(), 1u);
  EXPECT_EQ(ada->appCalls[0]["playerName"], "bob");
  EXPECT_EQ(ada->appCalls[0]["profileURL"], "https://profiles.test/bob");
  EXPECT_EQ(ada->appCalls[0]["status"], false);
}

TEST_F(Phone, ACallThatCannotBePlacedSaysWhyAndLeavesTheCalleeAMissedCall) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* bob = Spawn("bob");
  SvPlayer* cal = Spawn("cal", {}, false);  // no phone
  SvPlayer* dee = Spawn("dee");
  Store("eve");
  bob->appBlocked = {"ada"};
  struct Case {
    const char* to;
    const char* said;
    // The player who should be told of a missed call, or null when the target is the caller or
    // nobody online.
    SvPlayer* missed;
  } cases[] = {
      {"ada", "Cannot call", nullptr},           {"eve", "Player isn't online", nullptr},
      {"zed", "Player isn't online", nullptr},   {"bob", "Call blocked", bob},
      {"cal", "Player doesn't have phone", cal},
  };
  for (const Case& c : cases) {
    Clear();
    ada->SvCall(0, c.to);
    EXPECT_EQ(Said(ada), std::vector<std::string>{c.said}) << c.to;
    if (c.missed) {
      EXPECT_EQ(Said(c.missed), std::vector<std::string>{"Missed call from ada"}) << c.to;
    }
    EXPECT_EQ(ada->callTarget.Get(), nullptr);
  }
  // Busy: dee is ringing with bob.
  bob->appBlocked.clear();
  // The clock does not move after this, so the call is still ringing and dee counts as busy when
  // ada tries.
  bob->SvCall(0, "dee");
  Clear();
  ada->SvCall(0, "dee");
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Phone is busy"});
  EXPECT_EQ(Said(dee), std::vector<std::string>{"Missed call from ada"});
}

TEST_F(Phone, VoiceGoesToTheNeighboursUntilTheCallIsAnsweredThenToThePartnerOnly) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* near = Spawn("nia", {3, 0, 0});
  // Far outside hearing range, so any voice bob gets can only have come through the call.
  SvPlayer* bob = Spawn("bob", {900, 0, 900});
  Advance(0.02);  // sectors settle
  const std::vector<std::uint8_t> frame{1, 2, 3, 4, 5};
  // Picks out the voice packets of one kind and checks on the way that each was sent unreliably.
  auto voice = [&](const SvPlayer* to, ClPacket id) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : world.host.To(*to->connection))
      if (static_cast<ClPacket>(p.bytes[0]) == id) {
        EXPECT_EQ(p.delivery, engine::Delivery::Unreliable);
        out.push_back(p.bytes);
      }
    return out;
  };
  ada->SvCall(0, "bob");
  Clear();
  ada->SvVoiceChat(frame);  // ringing
  ASSERT_EQ(voice(near, ClPacket::VoiceChat).size(), 1u);
  {
    MyReader r = Fields(voice(near, ClPacket::VoiceChat)[0]);
    // Voice for neighbours starts with the speaker's ID and then the length. Voice within a call
    // starts with the length, as the check on VoiceCall further down shows.
    EXPECT_EQ(r.ReadInt32(), ada->player->ID);
    EXPECT_EQ(r.ReadInt32(), 5);
  }
  EXPECT_TRUE(voice(bob, ClPacket::VoiceCall).empty());
  EXPECT_TRUE(voice(ada, ClPacket::VoiceChat).empty());
  bob->SvCallAccept();
  Clear();
  ada->SvVoiceChat(frame);
  bob->SvVoiceChat(frame);
  EXPECT_TRUE(voice(near, ClPacket::VoiceChat).empty());
  ASSERT_EQ(voice(bob, ClPacket::VoiceCall).size(), 1u);
  ASSERT_EQ(voice(ada, ClPacket::VoiceCall).size(), 1u);
  EXPECT_EQ(Fields(voice(bob, ClPacket::VoiceCall)[0]).ReadInt32(), 5);
  // A frame longer than any a client sends is not relayed.
  Clear();
  // One byte over the limit while the call is still active, so size is the only reason for it to
  // be dropped.
  ada->SvVoiceChat(std::vector<std::uint8_t>(SvPlayer::kVoiceFrameBytes + 1, 1));
  EXPECT_TRUE(voice(bob, ClPacket::VoiceCall).empty());
}

TEST_F(Phone, AFloodOfVoiceIsRelayedOnlyAtTheCodecsRate) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* near = Spawn("nia", {3, 0, 0});
  Advance(0.02);
  auto relayed = [&] {
    std::size_t frames = 0, bytes = 0;
    for (const auto& p : world.host.To(*near->connection))
      if (static_cast<ClPacket>(p.bytes[0]) == ClPacket::VoiceChat) {
        ++frames;
        bytes += p.bytes.size();
      }
    return std::pair{frames, bytes};
  };
  // 5 MB in 5 s: 1000-byte frames, a thousand every second.
  Clear();
  const std::vector<std::uint8_t> big(1000, 7);
  for (int s = 0; s < 5; ++s) {
    // All thousand frames of a round arrive at one moment of the simulated clock, and the
    // allowance grows again only with the Advance that follows.
    for (int i = 0; i < 1000; ++i) ada->SvVoiceChat(big);
    Advance(1);
  }
  const auto [frames, bytes] = relayed();
  // Without this, a relay that dropped everything would pass the upper bound below.
  EXPECT_GT(frames, 0u);
  // At most half a second in hand plus 16000 bytes a second.
  EXPECT_LE(bytes, static_cast<std::size_t>((0.5 + 5) * 16000 + frames * 16));
  // Small frames: at most 50 a second are relayed.
  Clear();
  const std::vector<std::uint8_t> small(40, 7);
  for (int s = 0; s < 5; ++s) {
    for (int i = 0; i < 1000; ++i) ada->SvVoiceChat(small);
    Advance(1);
  }
  // 25 frames from the half second in hand plus 250 over five seconds give 275 out of 5000. Frames
  // of 40 bytes stay far below the byte limit, so here the frame count is what binds.
  EXPECT_LE(relayed().first, static_cast<std::size_t>(25 + 5 * 50));
  // A speaker at the codec's pace loses nothing: 50 frames of 80 bytes a second.
  Advance(1);
  Clear();
  // One frame every 0.02 seconds is exactly 50 a second, and 80 bytes each make 4000 bytes a
  // second, so neither limit may drop one.
  for (int i = 0; i < 250; ++i) {
    ada->SvVoiceChat(std::vector<std::uint8_t>(80, 1));
    Advance(0.02);
  }
  EXPECT_EQ(relayed().first, 250u);
}

TEST_F(Phone, TheBankMovesMoneyOnlyForHonestAmountsAndNeverPastItsRange) {
  SvPlayer* ada = Spawn("ada");
  ada->player->TransferItem(DeltaInv::AddToMe, money, 500, false);
  struct Case {
    const char* what;
    bool deposit;
    std::int32_t amount;
    std::int32_t startBalance;
    int wanted;
    bool accepted;
  } cases[] = {
      {"a deposit", true, 200, 0, 0, true},
      {"a withdrawal", false, 50, 100, 0, true},
      {"nothing", true, 0, 0, 0, false},
      {"a negative deposit", true, -5, 0, 0, false},
      {"more than the cash", true, 501, 0, 0, false},
      {"more than the balance", false, 101, 100, 0, false},
      {"a negative withdrawal", false, -100, 100, 0, false},
      {"while wanted", true, 10, 0, 2, false},
      {"past the balance's range", true, 10, std::numeric_limits<std::int32_t>::max() - 5, 0,
       false},
  };
  for (const Case& c : cases) {
    // Balance, wanted level and transactions are set afresh for each case, but the cash carries
    // over: 500 becomes 300 after the deposit and 350 after the withdrawal. The 501 of a later
    // case is too much either way.
    ada->bankBalance = c.startBalance;
    ada->player->wantedLevel = c.wanted;
    ada->appTransactions = Json::array();
    const std::int32_t cash = ada->player->MyMoneyCount();
    Clear();
    if (c.deposit)
      ada->SvDeposit(0, c.amount);
    else
      ada->SvWithdraw(0, c.amount);
    // The signed change of the balance, with the cash changing by the opposite: a deposit of 200
    // gives 200, a withdrawal of 50 gives -50 and a refusal 0. The transaction list records the
    // same signed amount.
    const std::int32_t moved = c.accepted ? (c.deposit ? c.amount : -c.amount) : 0;
    EXPECT_EQ(ada->bankBalance, c.startBalance + moved) << c.what;
    EXPECT_EQ(ada->player->MyMoneyCount(), cash - moved) << c.what;
    if (c.accepted) {
      EXPECT_TRUE(Said(ada).empty()) << c.what;
      const Json list = Screen(ada, c.deposit ? ClPacket::AppDeposit : ClPacket::AppWithdraw);
      ASSERT_EQ(list.size(), 1u) << c.what;
      EXPECT_EQ(list[0]["amount"], moved) << c.what;
    } else {
      EXPECT_EQ(Said(ada), std::vector<std::string>{"Fraudulent activity detected"}) << c.what;
      EXPECT_TRUE(ada->appTransactions.empty()) << c.what;
    }
  }
  // A withdrawal the cash cannot hold is refused: nothing moves.
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  // Tops the cash up to five below the largest value. The amount is computed by subtraction only,
  // so it does not overflow.
  ada->player->TransferItem(DeltaInv::AddToMe, money, max - 5 - ada->player->MyMoneyCount(), false);
  ada->bankBalance = 100;
  ada->appTransactions = Json::array();
  Clear();
  // The balance covers the 100, so the only ground for refusal is that the cash would pass its
  // range.
  ada->SvWithdraw(0, 100);
  EXPECT_EQ(ada->player->MyMoneyCount(), max - 5);
  EXPECT_EQ(ada->bankBalance, 100);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Fraudulent activity detected"});
  ada->SvWithdraw(0, 5);  // up to the range's end is fine
  EXPECT_EQ(ada->player->MyMoneyCount(), max);
  EXPECT_EQ(ada->bankBalance, 95);
  // A wanted player sees no bank screen; a teller within reach serves the bank apps only.
  ada->player->wantedLevel = 1;
  Clear();
  ada->SvAppDeposit(0);
  EXPECT_EQ(Said(ada), std::vector<std::string>{"Criminal Activity: Account Locked"});
  EXPECT_TRUE(Of(ada, ClPacket::AppDeposit).empty());
  ada->player->wantedLevel = 0;
  auto* teller = Make<ShEntity>("Teller", Exterior(), {1, 0, 0});
  teller->availableApps = {AppIndex::Deposit, AppIndex::Withdraw};
  Add(teller);
  auto* far = Make<ShEntity>("Teller", Exterior(), {60, 0, 0});
  far->availableApps = {AppIndex::Deposit, AppIndex::Withdraw};
  Add(far);
  EXPECT_TRUE(ada->CanUseApp(teller->ID, AppIndex::Withdraw));
  EXPECT_FALSE(ada->CanUseApp(teller->ID, AppIndex::Inbox));
  EXPECT_FALSE(ada->CanUseApp(far->ID, AppIndex::Withdraw));
  // An ID that belongs to no entity is refused like one out of reach.
  EXPECT_FALSE(ada->CanUseApp(99999, AppIndex::Withdraw));
  // With Hands equipped in place of the phone, ID 0 no longer gives access to the apps.
  ada->player->SetEquipable(Util::GetPrefabIndex("Hands"), true);
  EXPECT_FALSE(ada->CanUseApp(0, AppIndex::Withdraw));
}

TEST_F(Phone, AServiceCallReachesTheOtherMembersOfAJobOfferingService) {
  SvPlayer* ada = Spawn("ada");
  SvPlayer* med = Spawn("med");
  med->SvTrySetJob(2, false, false);
  struct Case {
    std::uint8_t job;
    std::vector<std::string> said;
  } cases[] = {
      {0, {}},
      {1, {}},
      {3, {}},
      {2, {"Call sent"}},
  };
  // Jobs 0 and 1 are turned down without a word, and so is 3, which lies past the three jobs SetUp
  // made. Job 2 stands last so that the packets to med survive the clearing at the start of each
  // round.
  for (const Case& c : cases) {
    Clear();
    ada->SvServiceCall(c.job);
    EXPECT_EQ(Said(ada), c.said) << int{c.job};
  }
  EXPECT_EQ(Said(med), std::vector<std::string>{"ada requesting Medic (Marked Red)"});
  Clear();
  // The only Medic is med, so once the caller is left out nobody remains to answer.
  med->SvServiceCall(2);  // the caller is not its own responder
  EXPECT_EQ(Said(med), std::vector<std::string>{"No responders available"});
}

}  // namespace
}  // namespace qw
