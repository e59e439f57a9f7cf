// The hacking and cracking games judged on a headless server scene: a
// human with a recording transport plays, the raised events are captured,
// and the bugs are laid out by hand where a case needs exact distances.
// Counts and angles by difficulty, the bug draw, the 0.015 boundary of
// probes and marks, the winning order, the wrap of lock angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "entities/minigames/CrackingGame.h"
#include "entities/minigames/HackingGame.h"
#include "foundation/UtilRandom.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using engine::Vector2;
using Packets = std::vector<std::vector<std::uint8_t>>;

// Builds the packet a test expects. At writes a location as two floats, x before y, the order the
// comparisons of raw bytes below depend on.
struct Wire : test::ByteBuilder<Wire> {
  using ByteBuilder::ByteBuilder;
  Wire& At(Vector2 v) { return Float(v.x).Float(v.y); }
};

// Ada plays on peer 9, and Sent() reads that peer's packets alone, so a packet to another peer
// would not show in these checks.
struct MinigameMoves : test::ServerWorldFixture {
  static constexpr engine::PeerId kPeer = 9;
  ShPlayer* ada = nullptr;
  void SetUp() override {
    ServerWorldFixture::SetUp();
    ada = Human("ada", kPeer);
  }
  // A started hacking game at difficulty 0 whose four bugs lie where given.
  std::unique_ptr<HackingGame> Hacking(std::vector<Vector2> at) {
    // The 7, "menu" and "option" given here come back as the last three arguments of the finished
    // event, which Ended() spells out. Difficulty 0 draws four bugs, so callers must pass exactly
    // four points: the loop below writes through every index of the list.
    auto game = std::make_unique<HackingGame>(ada, 7, "menu", "option", 0);
    game->StartServerside();
    EXPECT_EQ(game->bugs.size(), at.size());
    // The start has already drawn random places. Overwriting them keeps the bugs' order in the
    // list, which is also the order a lost game reports them in.
    for (std::size_t i = 0; i < at.size(); ++i) game->bugs[i]->location = at[i];
    // Drops whatever the start sent, so that Sent() begins with the first move of the test.
    core->host.sent.clear();
    return game;
  }
  std::vector<std::vector<std::uint8_t>> Sent() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& p : core->host.To(kPeer)) out.push_back(p.bytes);
    return out;
  }
  // The arguments of each PlayerMinigameFinished raised.
  std::vector<std::vector<std::string>> Finished() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : events.Of(GameSourceEvent::PlayerMinigameFinished)) out.push_back(e.args);
    return out;
  }
  // The expected arguments of a finished event: the player as "#" and the ID, the outcome as a
  // word, then the three values the game was constructed with.
  std::vector<std::string> Ended(bool successful) const {
    return {"#" + std::to_string(ada->ID), successful ? "true" : "false", "7", "menu", "option"};
  }
};

// Four bugs well apart.
const std::vector<Vector2> kLayout{{0, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.875f}};

// Bugs run from 4 to 30 along the difficulty and are rounded: 0.1 gives 4 + 2.6 = 6.6, so 7.
// Probes fit 3.5 for each bug, halves rounded up: 7 bugs give 24.5, so 25. The angles shrink in a
// line, the win from 20 to 5 and the hint from 180 to 60, so 0.1 gives 18.5 and 168. Values
// outside 0 to 1 act as the nearer end, and one that is not a number acts as 0.
TEST_F(MinigameMoves, CountsAndAnglesFollowTheDifficultyClampedToZeroToOne) {
  struct Case {
    float difficulty;
    int bugs, probes;
    float win, hint;
  } cases[] = {{0, 4, 14, 20, 180},
               {0.5f, 17, 60, 12.5f, 120},
               {1, 30, 105, 5, 60},
               {2, 30, 105, 5, 60},
               {-1, 4, 14, 20, 180},
               {0.1f, 7, 25, 18.5f, 168},
               {std::nanf(""), 4, 14, 20, 180}};
  for (const Case& c : cases) {
    // No player is needed because these games are constructed and never started; the counts and
    // angles must be ready by then, while gameActive stays false.
    HackingGame hacking(nullptr, 0, "", "", c.difficulty);
    CrackingGame cracking(nullptr, 0, "", "", c.difficulty);
    EXPECT_EQ(hacking.bugsLeft, c.bugs) << c.difficulty;
    EXPECT_EQ(hacking.probesLeft, c.probes) << c.difficulty;
    EXPECT_FLOAT_EQ(cracking.winDeltaAngle, c.win) << c.difficulty;
    EXPECT_FLOAT_EQ(cracking.hintDeltaAngle, c.hint) << c.difficulty;
    EXPECT_EQ(cracking.attemptsLeft, 5);
    EXPECT_FALSE(hacking.gameActive || cracking.gameActive);
  }
}

TEST_F(MinigameMoves, BugsComeFromTheSeedInsideTheSquareAndMoreThanTheSeparationApart) {
  auto draw = [](std::uint64_t seed) {
    // Seeding comes before the game is built and started, so that nothing random is drawn ahead of
    // it and the same seed can repeat the layout.
    Util::SeedRandom(seed);
    HackingGame game(nullptr, 0, "", "", 1);
    game.StartServerside();
    EXPECT_TRUE(game.gameActive);
    std::vector<Vector2> at;
    for (const auto& b : game.bugs) at.push_back(b->location);
    return at;
  };
  const std::vector<Vector2> bugs = draw(5);
  // Stops the test on a wrong count, since the loops below index both draws by this size.
  ASSERT_EQ(bugs.size(), 30u);
  for (std::size_t i = 0; i < bugs.size(); ++i) {
    EXPECT_TRUE(bugs[i].x >= 0 && bugs[i].x <= 1 && bugs[i].y >= 0 && bugs[i].y <= 1);
    // Going up to i compares each pair once, 435 pairs for 30 bugs. Squared distances are compared
    // with a squared limit, and a pair exactly at the limit would fail.
    for (std::size_t j = 0; j < i; ++j) {
      const Vector2 d = bugs[i] - bugs[j];
      EXPECT_GT(d.x * d.x + d.y * d.y, HackingGame::sqrSeparation) << i << " " << j;
    }
  }
  // The second draw must match to the last bit, hence == on floats and no tolerance.
  const std::vector<Vector2> again = draw(5);
  for (std::size_t i = 0; i < bugs.size(); ++i)
    EXPECT_TRUE(again[i].x == bugs[i].x && again[i].y == bugs[i].y) << i;
}

// The limit belongs to the hit: a probe exactly hitDistance from the bug at 0, 0.5 loses, while
// 0.016 away is answered. A bug that was already marked still kills: 0.01 from it loses, 0.03 from
// it does not.
TEST_F(MinigameMoves, AProbeOnOrNearABugLosesAndOneFartherIsAnsweredWithItsDistance) {
  const float h = HackingGame::hitDistance;
  struct Case {
    const char* what;
    Vector2 at;
    bool discoverFirst;  // the bug at 0.5, 0.5 was marked before
    bool lost;
  } cases[] = {
      {"exactly the hit distance away", {h, 0.5f}, false, true},
      {"slightly farther", {0.016f, 0.5f}, false, false},
      {"on the bug", {0.5f, 0.5f}, false, true},
      {"near a bug found before", {0.5f, 0.51f}, true, true},
      {"farther from a bug found before", {0.5f, 0.53f}, true, false},
  };
  for (const Case& c : cases) {
    auto game = Hacking(kLayout);
    if (c.discoverFirst) {
      // Marking the bug sets its discovered flag through the game's own path; the mark's packet is
      // then dropped so that the probe's answer stands alone.
      game->PlaceMark({0.5f, 0.5f});
      core->host.sent.clear();
    }
    events.events.clear();
    game->PlaceProbe(c.at);
    Wire expected(c.lost ? ClPacket::MinigameOver : ClPacket::HackingProbe);
    if (c.lost) {
      // A loss is a 0 followed by the places of the bugs still hidden, in list order. After
      // discoverFirst that leaves three of the four.
      expected.Byte(0);
      for (const auto& b : game->bugs)
        if (!b->discovered) expected.At(b->location);
    } else {
      // Bugs found before still count as the nearest one. The probe at 0.5, 0.53 is therefore
      // answered with 0.03, measured to the marked bug, and with the found flag set.
      const Vector2 nearest = c.discoverFirst ? Vector2{0.5f, 0.5f} : Vector2{0, 0.5f};
      const Vector2 d = c.at - nearest;
      expected.At(c.at).Float(std::sqrt(d.x * d.x + d.y * d.y)).Byte(c.discoverFirst).Byte(1);
    }
    // The bytes are compared whole, so the distance has to agree to the last bit and no second
    // packet may follow.
    EXPECT_EQ(Sent(), Packets{expected.b}) << c.what;
    EXPECT_EQ(game->gameActive, !c.lost) << c.what;
    // A losing probe is not charged: 14 remain, against 13 after an answered one.
    EXPECT_EQ(game->probesLeft, c.lost ? 14 : 13) << c.what;
    EXPECT_EQ(Finished().size(), c.lost ? 1u : 0u) << c.what;
    if (c.lost) {
      EXPECT_EQ(Finished()[0], Ended(false)) << c.what;
    }
  }
}

TEST_F(MinigameMoves, MarksShowTheirProbesAndTheLastBugWinsBeforeItsMarkIsSent) {
  // The four probes lie between 0.02 and about 0.07 from their nearest bugs, outside the hit
  // distance, so the game survives them all.
  auto game = Hacking(kLayout);
  game->PlaceProbe({0.02f, 0.5f});   // 1, nearest the first bug
  game->PlaceProbe({0.5f, 0.47f});   // 2, the second
  game->PlaceProbe({0.03f, 0.52f});  // 3, the first
  game->PlaceProbe({0.95f, 0.95f});  // 4, the third
  core->host.sent.clear();

  struct Move {
    Vector2 at;
    std::vector<std::uint8_t> probes;
    int bugsLeft;
  } moves[] = {
      {{0.005f, 0.5f}, {1, 3}, 3},
      {{0, 0.49f}, {}, 3},  // the first again: nothing new, nothing lost
      {{0.5f, 0.5f}, {2}, 2},
      {{1, 0.99f}, {4}, 1},
  };
  for (const Move& m : moves) {
    game->PlaceMark(m.at);
    Wire mark(ClPacket::HackingMark);
    // After the place comes the count as an int, then one byte for each probe whose nearest bug is
    // the one marked. The first bug lists 1 and 3, numbered in the order they were placed.
    mark.At(m.at).Int(static_cast<int>(m.probes.size()));
    for (std::uint8_t id : m.probes) mark.Byte(id);
    EXPECT_EQ(Sent(), Packets{mark.b}) << m.at.x;
    EXPECT_EQ(game->bugsLeft, m.bugsLeft);
    core->host.sent.clear();
  }
  EXPECT_TRUE(Finished().empty());

  // This mark is 0.005 from the fourth bug, the last one hidden. The end is sent ahead of the
  // mark, and the mark lists no probes because none had this bug as its nearest.
  game->PlaceMark({0.25f, 0.88f});
  EXPECT_EQ(Sent(), (Packets{Wire(ClPacket::MinigameOver).Byte(1).b,
                             Wire(ClPacket::HackingMark).At({0.25f, 0.88f}).Int(0).b}));
  EXPECT_EQ(Finished(), std::vector<std::vector<std::string>>{Ended(true)});
  EXPECT_FALSE(game->gameActive);
  // Over: moves are ignored.
  core->host.sent.clear();
  game->PlaceMark({0.5f, 0.5f});
  game->PlaceProbe({0.7f, 0.2f});
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(Finished().size(), 1u);
}

TEST_F(MinigameMoves, AMarkOnNoBugLosesWithoutAMarkAndProbesRunOutWithoutAnEnd) {
  auto game = Hacking(kLayout);
  // One bug is found first, so that the loss below has something to leave out: it lists the
  // layout's points 0, 2 and 3.
  game->PlaceMark({0.5f, 0.5f});
  core->host.sent.clear();
  game->PlaceMark({0.7f, 0.2f});
  Wire lost(ClPacket::MinigameOver);
  lost.Byte(0).At(kLayout[0]).At(kLayout[2]).At(kLayout[3]);
  EXPECT_EQ(Sent(), Packets{lost.b});
  EXPECT_EQ(Finished(), std::vector<std::vector<std::string>>{Ended(false)});

  // A mark that is not a number finds no bug either: it cannot win a game.
  game = Hacking(kLayout);
  // Comparisons with such a value are false, so the distance test has to be one that fails when
  // false. The game ends as lost and all four bugs stay hidden.
  game->PlaceMark({std::nanf(""), 0.5f});
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0][0], static_cast<std::uint8_t>(ClPacket::MinigameOver));
  EXPECT_EQ(game->bugsLeft, 4);

  game = Hacking(kLayout);
  // Set by hand to reach the last probe at once, without spending 14. Running out does not end the
  // game, as the mark that follows shows.
  game->probesLeft = 1;
  game->PlaceProbe({0.7f, 0.2f});
  game->PlaceProbe({0.7f, 0.3f});  // none left: ignored
  EXPECT_EQ(Sent().size(), 1u);
  game->PlaceMark(kLayout[1]);  // marks go on
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_TRUE(game->gameActive);
}

// AngleApart takes radians and gives degrees, the shorter way round: 359 and 1 are 2 apart, and
// 720 and 45 are 45 apart because whole turns drop out.
TEST_F(MinigameMoves, LockAnglesWrapAndGuessesAreJudgedAgainstTheWinAndHintAngles) {
  const float degree = std::numbers::pi_v<float> / 180;
  struct Apart {
    float a, b, degrees;
  } aparts[] = {{359, 1, 2},  {1, 359, 2},    {0, 180, 180},
                {10, 370, 0}, {-90, 90, 180}, {720, 45, 45}};
  for (const Apart& c : aparts)
    EXPECT_NEAR(CrackingGame::AngleApart(c.a * degree, c.b * degree), c.degrees, 1e-3)
        << c.a << " " << c.b;

  CrackingGame game(ada, 7, "menu", "option", 0);
  game.StartServerside();
  EXPECT_TRUE(game.solution >= 0 && game.solution <= 2 * std::numbers::pi_v<float>);
  // Replaces the random solution with one just short of a full turn, so that guesses have to be
  // judged across the wrap.
  game.solution = 359 * degree;
  core->host.sent.clear();
  // At difficulty 0 the hint spans 180 degrees and accuracy falls in a line: 269 is 90 off and
  // gives 1 - 90/180 = 0.5, 179 is 180 off and gives 0, and 449 is 89 after a turn, again 90 off.
  struct Guess {
    float at;  // degrees
    float accuracy;
  } guesses[] = {{269, 0.5f}, {179, 0}, {449, 0.5f}};
  for (const Guess& g : guesses) {
    game.CrackAttempt(g.at * degree);
    ASSERT_EQ(Sent().size(), 1u);
    const test::Message answer{Sent()[0]};
    MyReader r = answer.Fields();
    // The guess is echoed as it was sent, not wrapped: 449 degrees comes back as 449.
    EXPECT_EQ(r.ReadSingle(), g.at * degree);
    EXPECT_NEAR(r.ReadSingle(), g.accuracy, 1e-4) << g.at;
    core->host.sent.clear();
  }
  EXPECT_EQ(game.attemptsLeft, 2);
  // 2 degrees off across the wrap opens it.
  game.CrackAttempt(1 * degree);
  // Here the attempt's answer goes out before the end, the reverse of the hacking game's order.
  // Inside the win angle the accuracy is a full 1, and the winning guess is not charged, so 2
  // attempts remain.
  EXPECT_EQ(Sent(), (Packets{Wire(ClPacket::CrackingAttempt).Float(1 * degree).Float(1).b,
                             Wire(ClPacket::MinigameOver).Byte(1).b}));
  EXPECT_EQ(Finished(), std::vector<std::vector<std::string>>{Ended(true)});
  EXPECT_EQ(game.attemptsLeft, 2);
}

TEST_F(MinigameMoves, AtTheHardestTheHintSpansSixtyDegreesAndTheWinFive) {
  const float degree = std::numbers::pi_v<float> / 180;
  CrackingGame game(ada, 7, "menu", "option", 1);
  game.StartServerside();
  game.solution = 100 * degree;
  core->host.sent.clear();
  // With the solution at 100 degrees, 130 is 30 off and gives 1 - 30/60 = 0.5, 40 is 60 off and
  // gives 0, and 106 is 6 off, one degree outside the win, and gives 0.9.
  struct Guess {
    float at;  // degrees
    float accuracy;
  } guesses[] = {{130, 0.5f}, {40, 0}, {106, 0.9f}};
  for (const Guess& g : guesses) {
    game.CrackAttempt(g.at * degree);
    ASSERT_EQ(Sent().size(), 1u);
    const test::Message answer{Sent()[0]};
    MyReader r = answer.Fields();
    r.ReadSingle();
    EXPECT_NEAR(r.ReadSingle(), g.accuracy, 1e-3) << g.at;
    core->host.sent.clear();
  }
  // Five degrees off is the win angle itself and still opens the lock.
  game.CrackAttempt(95 * degree);
  EXPECT_EQ(Finished(), std::vector<std::vector<std::string>>{Ended(true)});
}

}  // namespace
}  // namespace qw
