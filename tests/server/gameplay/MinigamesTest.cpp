// The hacking and cracking games between a real client and the real
// program as a dedicated server: a fixture plugin starts the games after
// seeding the random source, so the test draws the same bugs and lock
// angle; the client's moves and the server's answers go over ENet on
// loopback, byte for byte. A won hacking game is told before its last mark,
// and its plugin starts the next game from the end's handler; a lost one
// shows every bug left; the moves of a game that is over, stopped or of
// the other kind are ignored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "entities/minigames/CrackingGame.h"
#include "entities/minigames/HackingGame.h"
#include "foundation/UtilRandom.h"
#include "tests/support/BotClient.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using engine::Vector2;
using test::Out;
using test::Player;
using test::Register;

// The plugin's seed.
constexpr std::uint64_t kSeed = 32;

struct Wire : test::ByteBuilder<Wire> {
  using ByteBuilder::ByteBuilder;
  Wire& At(Vector2 v) { return Float(v.x).Float(v.y); }
  Wire& Menu(const std::string& title, int target, const std::string& menu,
             const std::string& option, float difficulty) {
    return Str(title).Int(target).Str(menu).Str(option).Float(difficulty);
  }
};

// The bugs the server places for the plugin's seed at that difficulty.
std::vector<Vector2> Bugs(float difficulty) {
  Util::SeedRandom(kSeed);
  HackingGame game(nullptr, 0, "", "", difficulty);
  game.StartServerside();
  std::vector<Vector2> out;
  for (const auto& bug : game.bugs) out.push_back(bug->location);
  return out;
}

float LockAngle() {
  Util::SeedRandom(kSeed);
  CrackingGame game(nullptr, 0, "", "", 0);
  game.StartServerside();
  return game.solution;
}

float Distance(Vector2 a, Vector2 b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

std::vector<std::uint8_t> Probe(Vector2 at) {
  return Out(SvPacket::HackingProbe).Float(at.x).Float(at.y).Bytes();
}
std::vector<std::uint8_t> Mark(Vector2 at) {
  return Out(SvPacket::HackingMark).Float(at.x).Float(at.y).Bytes();
}
std::vector<std::uint8_t> Guess(float radians) {
  return Out(SvPacket::CrackAttempt).Float(radians).Bytes();
}

class Minigames : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_MINIGAME_PLUGIN_DIR) / "minigamerules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
    ada = std::make_unique<Player>(port, server.VersionHash());
    ada->Handshake();
    ada->Send(Register("ada"));
    ASSERT_TRUE(ada->Until([&] { return ada->Self().has_value(); })) << server.Output();
    ada->Send(Out(SvPacket::Initialized).Bytes());
    ASSERT_TRUE(ada->Until([&] { return ada->Has(ClPacket::AddSelfAction); }));
  }
  void TearDown() override {
    server.Stop();
    EXPECT_EQ(server.WaitForExit(), 0) << server.Output();
  }

  // Runs a self action of the plugin.
  void Action(const std::string& name) { ada->Send(Out(SvPacket::SelfAction).Text(name).Bytes()); }
  // The bytes of the next message of that id from the mark on, moving the mark past it.
  std::optional<std::vector<std::uint8_t>> Next(ClPacket id) {
    std::optional<std::size_t> at;
    ada->Until([&] { return (at = ada->Find(id, mark)).has_value(); });
    if (!at) return std::nullopt;
    mark = *at + 1;
    return ada->received[*at].bytes;
  }
  // Nothing more of these ids reached the client within a short wait.
  bool Quiet(std::initializer_list<ClPacket> ids) {
    ada->Until([] { return false; }, 300ms);
    for (ClPacket id : ids)
      if (ada->Has(id, mark)) return false;
    return true;
  }
  bool Told(const std::string& text) {
    return ada->Until([&] { return ada->Said(text); });
  }

  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
  std::unique_ptr<Player> ada;
  std::size_t mark = 0;
};

TEST_F(Minigames, AHackingGameIsWonByMarkingEveryBugAndTheWinComesBeforeTheLastMark) {
  const std::vector<Vector2> bugs = Bugs(0);
  ASSERT_EQ(bugs.size(), 4u);
  Action("Hack");
  EXPECT_EQ(Next(ClPacket::HackingMenu),
            Wire(ClPacket::HackingMenu).Menu("Terminal", 7, "terminal", "open", 0).b);

  // Two probes beside the first bug, one beside the second: each answered
  // with its distance, numbered from 1.
  const Vector2 nearFirst{bugs[0].x + (bugs[0].x < 0.5f ? 0.02f : -0.02f), bugs[0].y};
  const Vector2 alsoNearFirst{bugs[0].x, bugs[0].y + (bugs[0].y < 0.5f ? 0.018f : -0.018f)};
  const Vector2 nearSecond{bugs[1].x + (bugs[1].x < 0.5f ? 0.025f : -0.025f), bugs[1].y};
  struct Placed {
    Vector2 at;
    std::size_t bug;
  } placed[] = {{nearFirst, 0}, {alsoNearFirst, 0}, {nearSecond, 1}};
  std::uint8_t id = 0;
  for (const Placed& p : placed) {
    for (Vector2 b : bugs) ASSERT_GE(Distance(b, p.at), Distance(bugs[p.bug], p.at));
    ada->Send(Probe(p.at));
    EXPECT_EQ(Next(ClPacket::HackingProbe), Wire(ClPacket::HackingProbe)
                                                .At(p.at)
                                                .Float(Distance(bugs[p.bug], p.at))
                                                .Byte(0)
                                                .Byte(++id)
                                                .b);
  }

  // Marks: the first bug shows its two probes, a second mark on it shows
  // none and costs nothing, the second bug its one probe.
  ada->Send(Mark(bugs[0]));
  EXPECT_EQ(Next(ClPacket::HackingMark),
            Wire(ClPacket::HackingMark).At(bugs[0]).Int(2).Byte(1).Byte(2).b);
  ada->Send(Mark(bugs[0]));
  EXPECT_EQ(Next(ClPacket::HackingMark), Wire(ClPacket::HackingMark).At(bugs[0]).Int(0).b);
  ada->Send(Mark(bugs[1]));
  EXPECT_EQ(Next(ClPacket::HackingMark), Wire(ClPacket::HackingMark).At(bugs[1]).Int(1).Byte(3).b);
  // A probe beside a found bug is answered as found.
  ada->Send(Probe(nearFirst));
  EXPECT_EQ(Next(ClPacket::HackingProbe), Wire(ClPacket::HackingProbe)
                                              .At(nearFirst)
                                              .Float(Distance(bugs[0], nearFirst))
                                              .Byte(1)
                                              .Byte(4)
                                              .b);
  ada->Send(Mark(bugs[2]));
  EXPECT_EQ(Next(ClPacket::HackingMark), Wire(ClPacket::HackingMark).At(bugs[2]).Int(0).b);

  // The last bug wins: MinigameOver first, then the mark.
  const std::size_t before = mark;
  ada->Send(Mark(bugs[3]));
  ASSERT_TRUE(Told("finished true 7 terminal open")) << server.Output();
  const auto over = ada->Find(ClPacket::MinigameOver, before);
  const auto last = ada->Find(ClPacket::HackingMark, before);
  ASSERT_TRUE(over && last);
  EXPECT_LT(*over, *last);
  EXPECT_EQ(ada->received[*over].bytes, Wire(ClPacket::MinigameOver).Byte(1).b);
  EXPECT_EQ(ada->received[*last].bytes, Wire(ClPacket::HackingMark).At(bugs[3]).Int(0).b);

  // The plugin started the cracking game from its handler of the end: the
  // hacking moves go nowhere now, the guesses are judged.
  mark = before;
  EXPECT_EQ(Next(ClPacket::CrackingMenu),
            Wire(ClPacket::CrackingMenu).Menu("Safe", 9, "safe", "dial", 0).b);
  const std::size_t cracking = mark = ada->received.size();
  ada->Send(Probe({0.5f, 0.5f}));
  ada->Send(Mark(bugs[0]));
  const float lock = LockAngle();
  ada->Send(Guess(lock + std::numbers::pi_v<float>));
  const auto answer = Next(ClPacket::CrackingAttempt);
  ASSERT_TRUE(answer);
  EXPECT_FALSE(ada->Has(ClPacket::HackingProbe, cracking));
  EXPECT_FALSE(ada->Has(ClPacket::HackingMark, cracking));
  const test::Message message{*answer};
  MyReader r = message.Fields();
  EXPECT_EQ(r.ReadSingle(), lock + std::numbers::pi_v<float>);
  EXPECT_NEAR(r.ReadSingle(), 0.0f, 1e-4);  // 180 degrees off
}

TEST_F(Minigames, AMoveOfAGameNotPlayedIsNotReadAndOneOfTheGamePlayedIs) {
  // Cut short, with no game: nothing is read, so nothing is wrong with them.
  for (SvPacket id : {SvPacket::HackingProbe, SvPacket::HackingMark, SvPacket::CrackAttempt})
    ada->Send(Out(id).Bytes());
  // A request out of its place, which is logged, after them.
  ada->Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(server.WaitForOutput("[SVR] Error handling packet Ready"));
  for (const char* id : {"HackingProbe", "HackingMark", "CrackAttempt"})
    EXPECT_EQ(server.Output().find(std::string("Error handling packet ") + id), std::string::npos)
        << id;
  // In a cracking game its guess is read, and a hacking move still is not.
  Action("Crack");
  ASSERT_TRUE(Next(ClPacket::CrackingMenu));
  ada->Send(Out(SvPacket::HackingProbe).Bytes());
  ada->Send(Out(SvPacket::CrackAttempt).Bytes());
  EXPECT_TRUE(server.WaitForOutput("[SVR] Error handling packet CrackAttempt"));
  EXPECT_EQ(server.Output().find("Error handling packet HackingProbe"), std::string::npos);
}

TEST_F(Minigames, ALostHackingGameShowsTheBugsLeftAndIgnoresLaterMoves) {
  // Difficulty 2 plays as 1 (30 bugs, 105 probes); the menu carries the 2.
  const std::vector<Vector2> bugs = Bugs(2);
  ASSERT_EQ(bugs.size(), 30u);
  Action("HardHack");
  EXPECT_EQ(Next(ClPacket::HackingMenu),
            Wire(ClPacket::HackingMenu).Menu("Mainframe", 8, "mainframe", "x", 2).b);
  ada->Send(Mark(bugs[4]));
  EXPECT_EQ(Next(ClPacket::HackingMark), Wire(ClPacket::HackingMark).At(bugs[4]).Int(0).b);

  // A probe right on a bug loses; the message lists the other 29 in order.
  ada->Send(Probe(bugs[0]));
  const auto over = Next(ClPacket::MinigameOver);
  Wire lost(ClPacket::MinigameOver);
  lost.Byte(0);
  for (std::size_t i = 0; i < bugs.size(); ++i)
    if (i != 4) lost.At(bugs[i]);
  EXPECT_EQ(over, lost.b);
  EXPECT_TRUE(Told("finished false 8 mainframe x"));
  ada->Send(Probe({0.5f, 0.5f}));
  ada->Send(Mark(bugs[1]));
  ada->Send(Guess(0));
  EXPECT_TRUE(Quiet({ClPacket::HackingProbe, ClPacket::HackingMark, ClPacket::CrackingAttempt,
                     ClPacket::MinigameOver}));
}

TEST_F(Minigames, CrackingGivesFiveGuessesWithHintsAndAStopDropsTheGameSilently) {
  const float lock = LockAngle();
  const float degree = std::numbers::pi_v<float> / 180;
  Action("Crack");
  ASSERT_TRUE(Next(ClPacket::CrackingMenu));

  // A hacking move into a cracking game is ignored.
  ada->Send(Probe({0.5f, 0.5f}));
  // Ninety degrees off (either way, across the wrap) is half as close as
  // the hint angle of 180.
  struct Miss {
    float off;  // degrees
    float accuracy;
  } misses[] = {{90, 0.5f}, {-90, 0.5f}, {-270, 0.5f}, {45, 0.75f}, {180, 0}};
  for (std::size_t i = 0; i < std::size(misses); ++i) {
    const float guess = lock + misses[i].off * degree;
    ada->Send(Guess(guess));
    const auto answer = Next(ClPacket::CrackingAttempt);
    ASSERT_TRUE(answer) << misses[i].off;
    const test::Message message{*answer};
    MyReader r = message.Fields();
    EXPECT_EQ(r.ReadSingle(), guess);
    EXPECT_NEAR(r.ReadSingle(), misses[i].accuracy, 1e-4) << misses[i].off;
  }
  // The fifth miss lost; a sixth guess, even the right one, is ignored.
  EXPECT_EQ(Next(ClPacket::MinigameOver), Wire(ClPacket::MinigameOver).Byte(0).b);
  EXPECT_TRUE(Told("finished false 9 safe dial"));
  ada->Send(Guess(lock));
  EXPECT_TRUE(Quiet({ClPacket::CrackingAttempt, ClPacket::HackingProbe}));

  // A new game, opened with a guess just inside 20 degrees.
  Action("Crack");
  ASSERT_TRUE(Next(ClPacket::CrackingMenu));
  ada->Send(Guess(lock - 19.9f * degree));
  EXPECT_EQ(Next(ClPacket::CrackingAttempt),
            Wire(ClPacket::CrackingAttempt).Float(lock - 19.9f * degree).Float(1).b);
  EXPECT_EQ(Next(ClPacket::MinigameOver), Wire(ClPacket::MinigameOver).Byte(1).b);
  EXPECT_TRUE(Told("finished true 9 safe dial"));

  // Leaving from the client drops the game without a word; the plugin's
  // stop closes the menu. Neither raises the end.
  Action("Crack");
  ASSERT_TRUE(Next(ClPacket::CrackingMenu));
  ada->Send(Out(SvPacket::MinigameStop).Bytes());
  ada->Send(Guess(lock));
  EXPECT_TRUE(Quiet({ClPacket::CrackingAttempt, ClPacket::MinigameOver, ClPacket::DestroyMenu}));
  Action("Crack");
  ASSERT_TRUE(Next(ClPacket::CrackingMenu));
  Action("Stop");
  EXPECT_EQ(Next(ClPacket::DestroyMenu), Wire(ClPacket::DestroyMenu).Str("").b);
  ada->Send(Guess(lock));
  EXPECT_TRUE(Quiet({ClPacket::CrackingAttempt, ClPacket::MinigameOver}));
  const std::vector<std::string> told = ada->GameMessages();
  EXPECT_EQ(std::count(told.begin(), told.end(), "finished true 9 safe dial"), 1);

  // A crack request only raises its event for the plugin.
  ada->Send(Out(SvPacket::CrackStart).Int(5).Bytes());
  EXPECT_TRUE(Told("crack start 5"));
}

}  // namespace
}  // namespace qw
