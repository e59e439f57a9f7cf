// The server player on a headless server scene: the byte layouts of the
// menus, panels and links it opens, the refusal of answers to what the
// player was not shown, game messages, the held queue and its release,
// the join log, and the table of client messages pinned against the ids.
#include <gtest/gtest.h>

#include "engine/db/SqliteDatabase.h"
#include "engine/log/Log.h"
#include "foundation/Buffers.h"
#include "foundation/ClientText.h"
#include "foundation/messages/ToClientPlayer.h"
#include "server/SvManager.h"
#include "server/player/ClientMessages.h"
#include "server/player/PlayerParts.h"
#include "server/player/SvPlayer.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using test::EventCapture;

constexpr engine::PeerId kPeer = 41;

// Both pointers are null until MakeHuman has run, so a test calls it before it touches either.
struct SvPlayerTest : test::ServerWorldFixture {
  SvPlayer* sv = nullptr;
  ShPlayer* player = nullptr;

  // A human past joining (or held) on the fake server core.
  void MakeHuman(bool held = false) {
    player = Make<ShPlayer, SvPlayer>("Citizen", Exterior());
    // The flags, the name and the connection are set before Add, because Add runs the
    // initialisation, which already raises events and queues messages for this player.
    player->isHuman = true;
    player->username = "ada";
    sv = static_cast<SvPlayer*>(player->svEntity);
    sv->connection = kPeer;
    Add(player);
    // The hold is chosen after Add, and the queue and the host's record are then emptied, so a
    // test sees the messages it caused itself. With held false a send reaches the host at once;
    // with held true it waits in packetQueue until Initialized. The events are not cleared here.
    sv->holdPackets = held;
    sv->packetQueue.clear();  // what initialisation queued
    core->host.sent.clear();
  }
  std::vector<std::vector<std::uint8_t>> Sent() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : core->host.To(kPeer)) out.push_back(p.bytes);
    return out;
  }
  // Checks the first byte, which is the message id, and returns a reader that stands on the first
  // field. A wrong id is reported but reading goes on, and an empty message throws at at(0). The
  // reader is built from a span, which owns nothing, so the vector has to outlive it.
  static MyReader Fields(const std::vector<std::uint8_t>& bytes, ClPacket id) {
    EXPECT_EQ(static_cast<ClPacket>(bytes.at(0)), id);
    MyReader r{std::span<const std::uint8_t>(bytes)};
    r.ReadByte();
    return r;
  }
};

TEST_F(SvPlayerTest, MenusPanelsAndLinksHaveTheirFieldsInOrderWithTheirDefaults) {
  MakeHuman();
  sv->SendTextMenu("Title", "&cText");
  sv->SendOptionMenu("Shop", 12, "shop", std::vector<LabelID>{{"Bread", "bread"}}, std::nullopt,
                     0.1f, 0.2f, 0.3f, 0.4f);
  sv->SendInputMenu("Name?", 3, "name");
  sv->SendTextPanel("Hint");
  sv->SendTextPanel("Vote", "vote", std::vector<LabelID>{{"Yes", "y"}, {"No", "n"}});
  sv->DestroyTextPanel();
  sv->SvOpenURL("https://example.test/");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 7u);

  MyReader text = Fields(sent[0], ClPacket::TextMenu);
  for (float f : {0.25f, 0.1f, 0.75f, 0.9f}) EXPECT_EQ(text.ReadSingle(), f);
  EXPECT_EQ(text.ReadString(), "");
  EXPECT_EQ(text.ReadString(), "Title");
  EXPECT_EQ(text.ReadString(), "&cText");
  EXPECT_EQ(text.Remaining(), 0);

  MyReader option = Fields(sent[1], ClPacket::OptionMenu);
  for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) EXPECT_EQ(option.ReadSingle(), f);
  // The menu's ID travels before its title, the reverse of the order in the call, and the target
  // number 12 comes after both. A swap of the two strings would still parse; only shop against
  // Shop tells them apart here.
  EXPECT_EQ(option.ReadString(), "shop");
  EXPECT_EQ(option.ReadString(), "Shop");
  EXPECT_EQ(option.ReadInt32(), 12);
  // The options travel as one string of JSON, with label before ID. An absent action list is the
  // word null, not an empty string and not [].
  EXPECT_EQ(option.ReadString(), R"([{"label":"Bread","ID":"bread"}])");
  EXPECT_EQ(option.ReadString(), "null");
  EXPECT_EQ(option.Remaining(), 0);

  MyReader input = Fields(sent[2], ClPacket::InputMenu);
  for (float f : {0.25f, 0.35f, 0.75f, 0.65f}) EXPECT_EQ(input.ReadSingle(), f);
  EXPECT_EQ(input.ReadString(), "name");
  EXPECT_EQ(input.ReadString(), "Name?");
  EXPECT_EQ(input.ReadInt32(), 3);
  EXPECT_EQ(input.ReadInt32(), 4);   // letters and digits
  EXPECT_EQ(input.ReadInt32(), 16);  // characters
  EXPECT_EQ(input.Remaining(), 0);

  MyReader hint = Fields(sent[3], ClPacket::ShowTextPanel);
  EXPECT_EQ(hint.ReadString(), "");
  EXPECT_EQ(hint.ReadString(), "Hint");
  EXPECT_EQ(hint.ReadString(), "null");
  MyReader vote = Fields(sent[4], ClPacket::ShowTextPanel);
  EXPECT_EQ(vote.ReadString(), "vote");
  EXPECT_EQ(vote.ReadString(), "Vote");
  EXPECT_EQ(vote.ReadString(), R"([{"label":"Yes","ID":"y"},{"label":"No","ID":"n"}])");
  MyReader destroy = Fields(sent[5], ClPacket::DestroyTextPanel);
  EXPECT_EQ(destroy.ReadString(), "");
  MyReader url = Fields(sent[6], ClPacket::OpenURL);
  EXPECT_EQ(url.ReadString(), "https://example.test/");
  EXPECT_EQ(url.ReadString(), "Open URL Confirmation");
}

// An option menu and a text panel are open together here, and answers to both are accepted. The
// refused option answers differ from 12, shop, bread, buy in one value at a time, so target, menu,
// option and action each get a case.
TEST_F(SvPlayerTest, AnswersRaiseTheirEventsOnlyForWhatThePlayerWasShown) {
  MakeHuman();
  engine::LogCapture log;
  sv->SendOptionMenu("Shop", 12, "shop", std::vector<LabelID>{{"Bread", "bread"}},
                     std::vector<LabelID>{{"Buy", "buy"}});
  sv->SendTextPanel("Vote", "vote", std::vector<LabelID>{{"Yes", "y"}});
  events.events.clear();
  struct Case {
    const char* what;
    std::function<void()> answer;
    bool raised;
  } cases[] = {
      {"shown", [&] { sv->SvOptionAction(12, "shop", "bread", "buy"); }, true},
      {"other option", [&] { sv->SvOptionAction(12, "shop", "cake", "buy"); }, false},
      {"other action", [&] { sv->SvOptionAction(12, "shop", "bread", "steal"); }, false},
      {"other target", [&] { sv->SvOptionAction(13, "shop", "bread", "buy"); }, false},
      {"other menu", [&] { sv->SvOptionAction(12, "bank", "bread", "buy"); }, false},
      {"input to an option menu", [&] { sv->SvSubmitInput(12, "shop", "x"); }, false},
      {"panel button shown", [&] { sv->SvTextPanelButton("vote", "y"); }, true},
      {"panel button not shown", [&] { sv->SvTextPanelButton("vote", "n"); }, false},
  };
  for (const Case& c : cases) {
    events.events.clear();
    c.answer();
    EXPECT_EQ(!events.events.empty(), c.raised) << c.what;
  }
  // The input menu replaces the option menu; a closed one takes no answer.
  sv->SendInputMenu("Name?", 3, "name");
  events.events.clear();
  // The count of one has to hold again after the later steps. The events are not cleared in
  // between, so an accepted second input would make it two.
  sv->SvSubmitInput(3, "name", "secret-value");
  ASSERT_EQ(events.Of(GameSourceEvent::PlayerSubmitInput).size(), 1u);
  sv->SvOptionAction(12, "shop", "bread", "buy");
  sv->SvMenuClosed("name", true);
  sv->SvSubmitInput(3, "name", "again");
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerSubmitInput).size(), 1u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerOptionAction).size(), 0u);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerMenuClosed).size(), 1u);
  // A typed answer is never written to the log.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.find("again"), std::string::npos) << line;
}

TEST_F(SvPlayerTest, BadAnswersWithHugeIdsGrowTheLogByLittle) {
  MakeHuman();
  engine::LogCapture log;
  // Through the table of client messages, as the server's receive path
  // hands each packet to it.
  const std::string id = "x\n[SVR] forged\x1b" + std::string(60000, 'y');
  std::vector<std::uint8_t> buffer(id.size() + 64);
  MyWriter w(buffer);
  w.WriteByte(static_cast<std::uint8_t>(SvPacket::OptionAction));
  w.WriteInt32(12);
  w.WriteString(id);
  w.WriteString("o");
  w.WriteString("a");
  const std::vector<std::uint8_t> answer(w.Written().begin(), w.Written().end());
  const auto& row = kClientMessages[static_cast<std::size_t>(SvPacket::OptionAction)];
  const auto send = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // The packet is received anew in each round because the handler uses up the reader. Reading
      // the id first leaves the reader on the target, where the handler starts. The ASSERTs return
      // from this lambda only, not from the test.
      ASSERT_TRUE(Buffers::Receive(answer));
      ASSERT_EQ(Buffers::reader.ReadSvPacket(), SvPacket::OptionAction);
      row.handler(*sv);
    }
  };
  const auto logged = [&] {
    std::size_t bytes = 0;
    for (const auto& line : log.Lines()) bytes += line.size() + 1;
    return bytes;
  };
  send(10000);
  EXPECT_LT(logged(), 100000u);
  // Of 10000 refusals five are written and 9995 are only counted. That number comes back in the
  // summary line after the pause.
  ASSERT_EQ(log.Lines().size(), 5u);
  const std::string line = log.Lines().front();
  // The cut counts bytes of the input before escaping: 15 bytes of prefix and 49 letters make 64,
  // while the total in brackets is the full 60015. A newline takes two characters once escaped but
  // counts as one of the 64.
  EXPECT_NE(line.find("[SVR] ada answered an option menu it was not shown (x\\n[SVR] forged\\x1b" +
                      std::string(49, 'y') + "... (60015 bytes))"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);

  // Ten seconds on, one line counts what was held back, and a few pass again.
  Advance(10);
  send(10000);
  EXPECT_LT(logged(), 100000u);
  // Five lines from the first burst, one summary and five new warnings make 11. The summary is
  // written ahead of the new warnings, hence index 5.
  ASSERT_EQ(log.Lines().size(), 11u);
  EXPECT_NE(log.Lines()[5].find("[SVR] 9995 more warnings about ada held back"), std::string::npos)
      << log.Lines()[5];
}

TEST(LogText, ClientTextIsEscapedAndCut) {
  // The table holds both sides of the limit: 64 bytes stay whole, 65 are cut to 64 with the total
  // added. The zero-width space, three bytes in UTF-8, is escaped as one code point, while an
  // accented letter stays as it is. The string with a nul states its length of 8, since
  // construction from a plain literal would stop at the nul.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("nul\0esc\x1b", 8), "nul\\x00esc\\x1b"},
      {"zero\xe2\x80\x8bwidth", "zero\\u200bwidth"},
      {"Zo\xc3\xab", "Zo\xc3\xab"},
      {std::string(64, 'a'), std::string(64, 'a')},
      {std::string(65, 'a'), std::string(64, 'a') + "... (65 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::LogText(c.in), c.out) << c.in;
}

TEST_F(SvPlayerTest, GameMessagesGoOutUnchangedUnlessBlank) {
  MakeHuman();
  for (const char* blank : {"", "   ", "\t\n"}) sv->SendGameMessage(blank);
  sv->SendGameMessage("&aHello");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Fields(sent[0], ClPacket::GameMessage).ReadString(), "&aHello");
}

TEST_F(SvPlayerTest, HeldMessagesAreReleasedInOrderOnceAndReadyIsRaisedOnce) {
  MakeHuman(true);
  sv->SendGameMessage("one");
  // An unreliable message is dropped during the hold instead of queued: the release below brings
  // three messages, not four.
  sv->Send(SvSendType::Self, Channel::Unreliable, msg::cl::GameMessage{"dropped"});
  sv->SendTextMenu("two", "");
  sv->SendGameMessage("three");
  EXPECT_TRUE(Sent().empty());
  events.events.clear();
  sv->Initialized();
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(Fields(sent[0], ClPacket::GameMessage).ReadString(), "one");
  MyReader menu = Fields(sent[1], ClPacket::TextMenu);
  for (int i = 0; i < 4; ++i) menu.ReadSingle();
  menu.ReadString();
  EXPECT_EQ(menu.ReadString(), "two");
  EXPECT_EQ(Fields(sent[2], ClPacket::GameMessage).ReadString(), "three");
  EXPECT_TRUE(sv->packetQueue.empty());
  // A second call neither repeats the queued messages nor raises PlayerReady again. The events
  // were cleared before the first call, so the count covers both calls.
  sv->Initialized();
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerReady).size(), 1u);
  // Released: messages go straight out now.
  sv->SendGameMessage("four");
  EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(SvPlayerTest, ALeavingPlayerTakesWhatItSpawnedAndIsAnnouncedByItsEvents) {
  MakeHuman();
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerInitialize).size(), 1u);
  ShEntity* thrown = Add(Make("Crate", Exterior()), false);
  // Only thrown is registered with the player. The second crate shows that a leaving player does
  // not take entities that are not on its list.
  sv->AddSpawnedEntity(thrown);
  ShEntity* other = Add(Make("Crate", Exterior()), false);
  engine::LogCapture log;
  player->Destroy();
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerDestroy).size(), 1u);
  EXPECT_TRUE(thrown->destroyed() || thrown->gameObject()->destroyed());
  EXPECT_FALSE(other->gameObject()->destroyed());
  EXPECT_TRUE(sv->spawnedEntities.empty());
  EXPECT_TRUE(log.Contains("[SVR] ada disconnected"));
}

TEST_F(SvPlayerTest, TheRecordOfAPlayerHasItsNineValues) {
  MakeHuman();
  player->displayName = "&bAda";
  // The writer is shared by the whole process; without the rewind Written() could begin with what
  // an earlier message left in it.
  Buffers::writer.SeekZero();
  sv->InitializeParameters(Buffers::writer, true);
  MyReader r{Buffers::writer.Written()};
  EXPECT_EQ(r.ReadInt32(), Util::GetPrefabIndex("Citizen"));
  EXPECT_EQ(r.ReadInt32(), player->ID);
  EXPECT_EQ(r.ReadString(), "{}");
  EXPECT_TRUE(r.ReadBoolean());  // human
  EXPECT_TRUE(r.ReadBoolean());  // the receiver's own player
  EXPECT_EQ(r.ReadString(), "ada");
  EXPECT_EQ(r.ReadString(), "&bAda");
  EXPECT_EQ(r.ReadByte(), 0);
  EXPECT_EQ(r.ReadString(), "");  // no profile: empty, not absent
  EXPECT_EQ(r.Remaining(), 0);
}

TEST_F(SvPlayerTest, ASaveBeforeTheRestoreEndedIsRefused) {
  MakeHuman();
  engine::LogCapture log;
  // Set by hand to stand for a restore that is still running. Save then answers false without
  // raising PlayerSave.
  sv->restoreComplete = false;
  EXPECT_FALSE(sv->Save());
  EXPECT_TRUE(log.Contains("[SVR] ada was not restored completely; the stored character is kept"));
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerSave).empty());
}

TEST(SvPlayerJoinLog, TheHundredAndFirstJoinDropsTheOldest) {
  engine::Scene scene{"Game", 0};
  engine::Scenes::SetActive(&scene);
  StandInWorld world;
  StandInParts parts;
  test::FakeProcess process;
  auto* manager = scene.CreateObject("SvManager")
                      ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
  engine::GameObject* o = scene.CreateObject("Citizen");
  auto* player = o->AddComponent<ShPlayer>();
  auto* sv = o->AddComponent<SvPlayer>();
  // The player is not added to a world in this test, so linking the halves and setting the two
  // pointers by hand take the place of initialisation.
  player->LinkHalves();
  sv->svManager = manager;
  sv->player = player;
  // One player is recorded 101 times under changing names. The log keeps 100 records with the
  // newest at the back, so player1 is the one that goes.
  for (int i = 1; i <= 101; ++i) {
    player->username = "player" + std::to_string(i);
    sv->RecordPlayer();
  }
  ASSERT_EQ(manager->playerRecords.size(), 100u);
  EXPECT_EQ(manager->playerRecords.front().username, "player2");
  EXPECT_EQ(manager->playerRecords.back().username, "player101");
  // The player goes before the manager it points to, and the active scene is cleared because scene
  // is a local that ends with this function.
  scene.DestroyImmediate(o);
  scene.DestroyImmediate(manager->gameObject());
  engine::Scenes::SetActive(nullptr);
}

// A server manager with a real database file and no world: what a save
// and a restore reach.
struct SaveFaults : ::testing::Test {
  test::TempDir dir{"qwsave"};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::Scene scene{"Game", 0};
  engine::FrameLoop loop{&scene};
  StandInWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  std::string file;

  void SetUp() override {
    // The simulated clock is installed before the first Tick, so frame time comes from it and
    // passes only when a test advances it.
    engine::Time::Get().UseClock(clock);
    engine::Scenes::SetActive(&scene);
    loop.Tick();
    manager = scene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    file = (dir.path / "users.db").string();
    manager->database = std::make_unique<Driver>(manager, file, "");
    ASSERT_TRUE(manager->database->Ready());
  }
  void TearDown() override {
    // The driver was given the manager, so it is closed before the manager is destroyed. The clock
    // and the active scene are process-wide and are put back for the tests that follow.
    manager->database->Dispose();
    scene.DestroyImmediate(manager->gameObject());
    engine::Scenes::SetActive(nullptr);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  SvPlayer* Player(const std::string& name) {
    // Builds only the two linked halves and does not add them to a world. The connection number is
    // made up: nothing in this fixture opens such a connection, and the restore test relies on
    // that.
    engine::GameObject* o = scene.CreateObject("Citizen");
    auto* player = o->AddComponent<ShPlayer>();
    auto* sv = o->AddComponent<SvPlayer>();
    player->LinkHalves();
    sv->svManager = manager;
    sv->player = player;
    player->username = name;
    player->isHuman = true;
    sv->connection = 9;
    return sv;
  }
};

TEST_F(SaveFaults, ALeaveDuringTheRestoresWaitKeepsTheStoredCharacter) {
  User stored;
  stored.ID = "ada";
  stored.Character.BankBalance = 777;
  stored.SetPassword(1);
  manager->database->Users->Upsert(stored);
  User loaded;
  ASSERT_TRUE(manager->TryGetUserData("ada", loaded));
  SvPlayer* sv = Player("ada");
  sv->PlayerData = loaded;
  // The restore runs as a routine that waits a frame before it applies the data. It takes a handle
  // instead of a pointer, since the player may be gone by then.
  manager->StartRoutine(SvPlayer::ApplyPlayerData(*manager, engine::Handle<ShPlayer>(sv->player)));
  // The connection is gone when the frame's wait ends: nothing more is
  // restored, and the save of the leave stores nothing.
  clock->Advance(0.02);
  loop.Tick();
  EXPECT_FALSE(sv->restoreComplete);
  EXPECT_EQ(sv->bankBalance, 0);
  // With the balance still 0, a save at this point would replace the stored 777, so
  // restoreComplete has to stop it.
  EXPECT_FALSE(sv->Save());
  User after;
  ASSERT_TRUE(manager->TryGetUserData("ada", after));
  EXPECT_EQ(after.Character.BankBalance, 777);
  EXPECT_TRUE(after.CheckPassword(1));
}

TEST_F(SaveFaults, AnUnreadableRecordIsReportedAndNeverSavedOver) {
  {
    // The block closes this second connection before the manager reads the same file. The row is
    // written past the driver because its text is not valid JSON.
    engine::SqliteDatabase raw(file, {});
    raw.Prepare("INSERT OR REPLACE INTO \"users\" (key, doc) VALUES (?1, ?2)")
        .Bind(1, std::string("bob"))
        .Bind(2, std::string("{broken"))
        .Run();
  }
  engine::LogCapture log;
  User user;
  EXPECT_FALSE(manager->TryGetUserData("bob", user));
  EXPECT_TRUE(log.Contains("[DB] Account bob unreadable"));
  // A plugin that took it for a new account: the new character's first
  // save is refused.
  SvPlayer* sv = Player("bob");
  sv->RecordPlayer();
  EXPECT_TRUE(log.Contains("[DB] The stored account bob could not be read; it is not overwritten"));
  engine::SqliteDatabase raw(file, {});
  auto& q = raw.Prepare("SELECT doc FROM \"users\" WHERE key = ?1");
  q.Bind(1, std::string("bob"));
  ASSERT_TRUE(q.Step());
  EXPECT_EQ(q.ColumnText(0), "{broken");
}

TEST(ClientMessageTable, RowNIsMessageNWithItsStateAndPermission) {
  for (std::size_t i = 0; i < kClientMessages.size(); ++i) {
    const ClientMessageRow& row = kClientMessages[i];
    EXPECT_EQ(static_cast<std::size_t>(row.id), i) << ToString(static_cast<SvPacket>(i));
    // Loaded is the border in the enum: ids up to it belong to the handshake and have no handler,
    // those above it need a player. The place of a new message in the enum therefore decides which
    // rule it falls under.
    EXPECT_EQ(row.needs == MessageNeeds::Player, row.id > SvPacket::Loaded) << ToString(row.id);
    if (row.id <= SvPacket::Loaded) {
      EXPECT_EQ(row.handler, nullptr);
    }
  }
  // Every request past the handshake has its operation.
  for (const auto& row : kClientMessages)
    EXPECT_EQ(row.handler != nullptr, row.id > SvPacket::Loaded) << ToString(row.id);
  struct Perm {
    SvPacket id;
    PermEnum permission;
  } perms[] = {{SvPacket::TimeScale, PermEnum::TimeScale}, {SvPacket::Kick, PermEnum::Kick},
               {SvPacket::SaveAll, PermEnum::Save},        {SvPacket::PingAll, PermEnum::PingAll},
               {SvPacket::StartVote, PermEnum::VoteStart}, {SvPacket::GodMode, PermEnum::GodMode}};
  for (const Perm& p : perms)
    EXPECT_EQ(kClientMessages[static_cast<std::size_t>(p.id)].permission, p.permission)
        << ToString(p.id);
  EXPECT_EQ(kClientMessages[static_cast<std::size_t>(SvPacket::GlobalMessage)].permission,
            std::nullopt);

  // The server's table from these rows: complete, every request answered.
  PlayerParts parts;
  const ServerParts::ClientHandlers table = SvManager::BuildHandlers(parts);
  for (int i = 0; i < static_cast<int>(SvPacket::Max); ++i) {
    const auto id = static_cast<SvPacket>(i);
    EXPECT_EQ(table.Find(id) != nullptr, id > SvPacket::Loaded) << ToString(id);
  }
}

}  // namespace
}  // namespace qw
