// Votes and missions with real players: the program as a dedicated server
// with the default map and a fixture plugin (votes allowed to everyone on
// loopback, a seeded random source, commands to die, drive and jump to a
// race marker; votes shortened to 2 s), driven by real ENet clients on
// loopback.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/io/Files.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/Util.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::Out;
using test::Player;
using test::Register;

// The fixture's 2 s votes, in game time, which lags on a loaded machine;
// the server's clock looks at the time every 0.1 s.
constexpr double kVoteSeconds = 2.1;

class MissionsVotes : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_GAMEPLAY_PLUGIN_DIR) / "missionrules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    engine::WriteFileAtomic(server.dir.path / "groups.json", "[]");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  // Each from its own loopback address: one address may connect only four
  // times in 30 s.
  std::unique_ptr<Player> Join(const std::string& name) {
    auto p = std::make_unique<Player>(port, server.VersionHash(), From(joined.size()));
    p->Handshake();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::Permissions); }));
    joined.push_back(p.get());
    return p;
  }
  // Pumps every joined player until the test holds, at most the limit: a
  // client left unserviced through a vote's wait would time out.
  ::testing::AssertionResult Until(const std::function<bool()>& test,
                                   std::chrono::milliseconds limit = test::kWait) {
    return test::WaitUntil(
        test, limit,
        [&] {
          for (Player* p : joined) p->Pump();
        },
        2ms);
  }
  static void Say(Player& p, const std::string& line) {
    p.Send(Out(SvPacket::GlobalMessage).Text(line).Bytes());
  }
  static void StartVote(Player& p, std::uint8_t kind, std::int32_t id) {
    p.Send(Out(SvPacket::StartVote).Byte(kind).Int(id).Bytes());
  }
  static void Yes(Player& p) { p.Send(Out(SvPacket::VoteYes).Bytes()); }
  static void No(Player& p) { p.Send(Out(SvPacket::VoteNo).Bytes()); }
  // The fields of every message of that id after from.
  static std::vector<MyReader> All(const Player& p, ClPacket id, std::size_t from = 0) {
    std::vector<MyReader> out;
    for (std::size_t i = from; i < p.received.size(); ++i)
      if (p.received[i].id() == id) out.push_back(p.received[i].Fields());
    return out;
  }
  static std::vector<std::int32_t> Counters(const Player& p) {
    std::vector<std::int32_t> out;
    for (const auto& m : p.received) {
      if (m.id() == ClPacket::Counter) out.push_back(m.Fields().ReadInt32());
      if (m.id() == ClPacket::StopCounter) out.push_back(-1);
    }
    return out;
  }
  std::int32_t Money(Player& p) {
    const std::size_t from = p.received.size();
    Say(p, "/money");
    std::int32_t money = -1;
    Until([&] {
      for (std::size_t i = from; i < p.received.size(); ++i) {
        if (p.received[i].id() != ClPacket::GameMessage) continue;
        const std::string s = p.received[i].Fields().ReadString();
        if (s.rfind("money ", 0) == 0) money = std::stoi(s.substr(6));
      }
      return money >= 0;
    });
    return money;
  }
  // The server's game clock (the fixture plugin's "/clock"), s.
  double ServerTime(Player& p) {
    const std::size_t from = p.received.size();
    Say(p, "/clock");
    double t = -1;
    EXPECT_TRUE(Until([&] {
      for (std::size_t i = from; i < p.received.size() && t < 0; ++i)
        if (p.received[i].id() == ClPacket::GameMessage)
          std::sscanf(p.received[i].Fields().ReadString().c_str(), "clock %lf", &t);
      return t >= 0;
    }));
    return t;
  }
  // Until a vote that had started by since (a ServerTime) is over.
  void PassVote(Player& p, double since) {
    ASSERT_TRUE(test::WaitUntil([&] { return ServerTime(p) >= since + kVoteSeconds; }))
        << "the server's clock did not pass the vote's end";
  }
  // Pumps everyone for a while, so nothing waits unread.
  static void PumpAll(const std::vector<Player*>& players, std::chrono::milliseconds d) {
    for (auto end = std::chrono::steady_clock::now() + d; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms))
      for (Player* p : players) p->Pump();
  }

  static std::string From(std::size_t i) { return "127.0.0." + std::to_string(10 + i); }
  std::vector<Player*> joined;
  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 12})"};
};

TEST_F(MissionsVotes, AKickVoteNeedsThreeYesAndMoreThanThreeQuarters) {
  auto ann = Join("ann"), bob = Join("bob"), cid = Join("cid"), dan = Join("dan"),
       eve = Join("eve"), tom = Join("tom");
  const std::vector<Player*> all{ann.get(), bob.get(), cid.get(), dan.get(), eve.get(), tom.get()};
  const std::int32_t tomID = tom->Self()->id;

  // 3 yes and 1 no is 0.75, not above it: tom stays. bob's second yes
  // is not counted and sends no update.
  StartVote(*ann, 1, tomID);
  ASSERT_TRUE(Until([&] { return tom->Has(ClPacket::StartVote); })) << server.Output();
  const double voteStarted = ServerTime(*ann);
  MyReader started = All(*tom, ClPacket::StartVote).front();
  EXPECT_EQ(started.ReadInt32(), 1);
  EXPECT_EQ(started.ReadInt32(), tomID);
  ASSERT_TRUE(Until([&] { return dan->Said("ann started a vote"); }));
  // A second vote while one runs is refused without a word.
  StartVote(*cid, 0, 1);
  for (Player* p : {ann.get(), bob.get(), cid.get()}) Yes(*p);
  Yes(*bob);
  No(*dan);
  ASSERT_TRUE(Until([&] { return All(*eve, ClPacket::VoteUpdate).size() == 4; }));
  PumpAll(all, 300ms);
  const auto updates = All(*eve, ClPacket::VoteUpdate);
  ASSERT_EQ(updates.size(), 4u);
  MyReader last = updates.back();
  EXPECT_EQ(last.ReadInt32(), 3);
  EXPECT_EQ(last.ReadInt32(), 1);
  PassVote(*ann, voteStarted);
  PumpAll(all, 300ms);
  EXPECT_FALSE(tom->disconnected);
  EXPECT_EQ(All(*eve, ClPacket::StartVote).size(), 1u);

  // The vote is over: a late answer is ignored, and ann may not start
  // another within a minute.
  const std::size_t before = eve->received.size();
  Yes(*eve);
  StartVote(*ann, 1, tomID);
  PumpAll(all, 500ms);
  EXPECT_FALSE(eve->Has(ClPacket::VoteUpdate, before));
  EXPECT_FALSE(eve->Has(ClPacket::StartVote, before));

  // 4 yes and 1 no is 0.8: tom is kicked, told to everyone, and refused
  // when he comes back.
  StartVote(*bob, 1, tomID);
  ASSERT_TRUE(Until([&] { return eve->Has(ClPacket::StartVote, before); }));
  for (Player* p : {ann.get(), bob.get(), cid.get(), eve.get()}) Yes(*p);
  No(*dan);
  ASSERT_TRUE(Until([&] { return tom->disconnected; })) << server.Output();
  EXPECT_EQ(tom->disconnectData, static_cast<std::uint32_t>(DisconnectTypes::Kicked));
  // After the target's display name, which no plugin here sets.
  ASSERT_TRUE(Until([&] {
    for (const auto& s : ann->GameMessages())
      if (s.ends_with(" votekicked")) return true;
    return false;
  }));
  // tom joined sixth, from the sixth address.
  Player again(port, server.VersionHash(), From(5));
  ASSERT_TRUE(again.Until([&] { return again.disconnected; }));
  EXPECT_EQ(again.disconnectData, static_cast<std::uint32_t>(DisconnectTypes::Kicked));
}

TEST_F(MissionsVotes, LastManStandingCountsDownToAWinnerWhoIsPaid) {
  auto ann = Join("ann"), bob = Join("bob"), cid = Join("cid"), dan = Join("dan");
  const std::vector<Player*> all{ann.get(), bob.get(), cid.get(), dan.get()};
  // A kick vote on a computer character or on no player is refused.
  StartVote(*dan, 1, 999999);
  const std::int32_t before = Money(*ann);
  ASSERT_GE(before, 0) << server.Output();

  // Three yes voters become the participants; dan's no keeps him out.
  StartVote(*ann, 0, 1);
  ASSERT_TRUE(Until([&] { return dan->Has(ClPacket::StartVote); })) << server.Output();
  for (Player* p : {ann.get(), bob.get(), cid.get()}) Yes(*p);
  No(*dan);
  for (Player* p : {ann.get(), bob.get(), cid.get()})
    ASSERT_TRUE(Until([&] { return !Counters(*p).empty(); })) << server.Output();
  EXPECT_EQ(All(*dan, ClPacket::StartVote).size(), 1u);

  Say(*cid, "/die");
  ASSERT_TRUE(Until([&] { return Counters(*ann).size() == 2; }));
  Say(*bob, "/die");
  ASSERT_TRUE(Until([&] { return dan->Said("ann has won Last Man Standing"); }));
  ASSERT_TRUE(Until([&] { return Counters(*ann).size() == 3; }));
  PumpAll(all, 300ms);
  EXPECT_EQ(Counters(*ann), (std::vector<std::int32_t>{3, 2, 0}));
  EXPECT_EQ(Counters(*bob), (std::vector<std::int32_t>{3, 2, -1}));
  EXPECT_EQ(Counters(*cid), (std::vector<std::int32_t>{3, -1}));
  EXPECT_TRUE(Counters(*dan).empty());
  EXPECT_EQ(Money(*ann), before + 3000);
}

TEST_F(MissionsVotes, AMissionVoteWhileAMissionRunsIsRefusedSilentlyAndStillCounts) {
  auto ann = Join("ann"), bob = Join("bob"), cid = Join("cid");
  const std::vector<Player*> all{ann.get(), bob.get(), cid.get()};
  StartVote(*ann, 0, 1);
  ASSERT_TRUE(Until([&] { return cid->Has(ClPacket::StartVote); })) << server.Output();
  for (Player* p : {ann.get(), bob.get()}) Yes(*p);
  ASSERT_TRUE(Until([&] { return !Counters(*ann).empty(); })) << server.Output();

  // The mission runs: cid's mission vote is refused without a word...
  const std::size_t before = ann->received.size();
  StartVote(*cid, 0, 1);
  PumpAll(all, 500ms);
  EXPECT_FALSE(ann->Has(ClPacket::StartVote, before));
  EXPECT_FALSE(ann->Said("cid started a vote"));
  // ...and counts as his start: a kick vote within the minute is refused too,
  StartVote(*cid, 1, bob->Self()->id);
  PumpAll(all, 500ms);
  EXPECT_FALSE(ann->Has(ClPacket::StartVote, before));
  // while one by a player who started none runs.
  StartVote(*bob, 1, cid->Self()->id);
  ASSERT_TRUE(Until([&] { return ann->Has(ClPacket::StartVote, before); })) << server.Output();
}

TEST_F(MissionsVotes, TwoLastParticipantsDyingTogetherLeaveNoWinner) {
  auto ann = Join("ann"), bob = Join("bob");
  StartVote(*ann, 0, 1);
  ASSERT_TRUE(Until([&] { return bob->Has(ClPacket::StartVote); })) << server.Output();
  Yes(*ann);
  Yes(*bob);
  ASSERT_TRUE(Until([&] { return !Counters(*ann).empty(); })) << server.Output();
  Say(*ann, "/killall");
  ASSERT_TRUE(Until([&] { return bob->Said("No winner"); })) << server.Output();
  ASSERT_TRUE(Until([&] { return Counters(*ann).size() == 2; }));
  Until([] { return false; }, 300ms);
  // Nobody is left to be sent the closing count.
  EXPECT_EQ(Counters(*ann), (std::vector<std::int32_t>{2, -1}));
  EXPECT_EQ(Counters(*bob), (std::vector<std::int32_t>{2, -1}));
}

// The ID of the newest entity of that template the player was sent.
std::optional<std::int32_t> Newest(const Player& p, const std::string& name, std::size_t from) {
  std::optional<std::int32_t> id;
  for (std::size_t i = from; i < p.received.size(); ++i) {
    if (p.received[i].id() != ClPacket::AddEntity) continue;
    MyReader r = p.received[i].Fields();
    if (r.ReadInt32() == Util::GetPrefabIndex(name)) id = r.ReadInt32();
  }
  return id;
}

TEST_F(MissionsVotes, ARaceDisqualifiesWalkersAndCountsCheckpointsToTheFinish) {
  auto ann = Join("ann"), bob = Join("bob"), cid = Join("cid"), dan = Join("dan");
  const std::vector<Player*> all{ann.get(), bob.get(), cid.get(), dan.get()};
  for (Player* p : {ann.get(), bob.get(), cid.get()}) {
    Say(*p, "/drive");
    ASSERT_TRUE(Until([&] { return p->Said("driving"); })) << server.Output();
  }
  StartVote(*ann, 0, 4);
  ASSERT_TRUE(Until([&] { return dan->Has(ClPacket::StartVote); })) << server.Output();
  for (Player* p : all) Yes(*p);
  ASSERT_TRUE(Until([&] { return dan->Said("You're disqualified for an invalid vehicle"); }))
      << server.Output();
  ASSERT_TRUE(Until([&] { return Newest(*ann, "GreenCheckpoint", 0).has_value(); }))
      << server.Output();
  EXPECT_FALSE(Newest(*dan, "GreenCheckpoint", 0));

  // One checkpoint at a time: the next command once the last one counted.
  const auto next = [&](Player& p, int i, int position) {
    Say(p, "/nextcp");
    const std::string text =
        "Checkpoint " + std::to_string(i) + "/25 You're in position " + std::to_string(position);
    return Until([&] { return p.Said(text); });
  };
  // ann takes two checkpoints and leads; bob's first puts him second, and
  // cid, who has none, third.
  ASSERT_TRUE(next(*ann, 1, 1)) << server.Output();
  ASSERT_TRUE(next(*ann, 2, 1));
  ASSERT_TRUE(next(*bob, 1, 2));

  // The 24th checkpoint's marker is red; reaching it wins.
  for (int i = 3; i <= 24; ++i) ASSERT_TRUE(next(*ann, i, 1)) << i << server.Output();
  ASSERT_TRUE(Until([&] { return Newest(*ann, "RedCheckpoint", 0).has_value(); }));
  EXPECT_FALSE(Newest(*bob, "RedCheckpoint", 0));
  Say(*ann, "/nextcp");
  ASSERT_TRUE(Until([&] { return dan->Said("ann has won the Race!"); })) << server.Output();

  // bob and cid race on; the winner still counts for bob's position, and
  // when bob finishes one is left.
  for (int i = 2; i <= 24; ++i) ASSERT_TRUE(next(*bob, i, 2)) << i << server.Output();
  Say(*bob, "/nextcp");
  ASSERT_TRUE(Until([&] { return dan->Said("bob came in position 2"); })) << server.Output();
  ASSERT_TRUE(Until([&] { return dan->Said("Race finished!"); }));
  EXPECT_FALSE(dan->Said("cid has won the Race!"));
}

TEST_F(MissionsVotes, ARaceOutOfTimeEndsWithoutAWinner) {
  auto ann = Join("ann"), bob = Join("bob");
  for (Player* p : {ann.get(), bob.get()}) {
    Say(*p, "/drive");
    ASSERT_TRUE(Until([&] { return p->Said("driving"); })) << server.Output();
  }
  StartVote(*ann, 0, 4);
  ASSERT_TRUE(Until([&] { return bob->Has(ClPacket::StartVote); })) << server.Output();
  Yes(*ann);
  Yes(*bob);
  ASSERT_TRUE(Until([&] { return Newest(*ann, "GreenCheckpoint", 0).has_value(); }))
      << server.Output();
  const std::int32_t marker = *Newest(*ann, "GreenCheckpoint", 0);
  Say(*ann, "/expire");
  ASSERT_TRUE(Until([&] { return bob->Said("Race time limit reached"); })) << server.Output();
  // Its marker goes with the race.
  ASSERT_TRUE(Until([&] {
    for (MyReader r : All(*ann, ClPacket::DestroyEntity))
      if (r.ReadInt32() == marker) return true;
    return false;
  }));
  EXPECT_FALSE(bob->Said("ann has won the Race!"));
  EXPECT_FALSE(bob->Said("bob has won the Race!"));
}

}  // namespace
}  // namespace qw
