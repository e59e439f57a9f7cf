/*
 * Checks a limiter that records keys with their times and refuses a key once more than a set
 * number of its entries lie inside a time window. The fixture puts a simulated clock under the
 * global game time, and each test moves it before calling Limit. The second argument of Limit
 * decides whether an accepted request is recorded or merely tested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "foundation/LimitQueue.h"

namespace qw {
namespace {

// Game time driven by a frame loop on a simulated clock; At(t) moves the
// game clock to exactly t seconds.
class GameClock : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    // A jump such as At(600) is a single tick, and a smaller cap on the frame's delta would stop
    // game time short of the requested second.
    engine::Time::Get().SetMaximumDeltaTime(1e6f);
    loop.Tick();
  }
  // Time is shared by the whole test program, so a normal delta cap and a real clock are set for
  // the tests that follow.
  void TearDown() override {
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void At(double seconds) {
    clock->Set(seconds);
    loop.Tick();
    ASSERT_DOUBLE_EQ(engine::Time::Get().time(), seconds);
  }
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{nullptr};
};

TEST_F(GameClock, LimitLetsLPlusOnePassThenRefusesUntilTheWindowMoves) {
  // With limit 3 the requests at 0 to 3 pass, and the one at 4 finds four entries. At 30.5 the
  // entry from 0 is older than 30 seconds and drops out, leaving three, so the request passes.
  LimitQueue<std::string> recentConnections(3, 30);
  struct Step {
    double time;
    bool limited;
  } steps[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, true}, {30.5, false}};
  for (const auto& s : steps) {
    At(s.time);
    EXPECT_EQ(recentConnections.Limit("10.0.0.1", true), s.limited) << "at " << s.time;
  }
  // The refused request at 4 was not recorded: entries at 1, 2, 3, 30.5.
  EXPECT_EQ(recentConnections.items.size(), 4u);
}

TEST_F(GameClock, LimitZeroBlocksForTheWholeTimeoutAfterOneRecordedRequest) {
  LimitQueue<std::string> kicked(0, 600);
  At(0);
  EXPECT_FALSE(kicked.Limit("10.0.0.2", false));
  EXPECT_FALSE(kicked.Limit("10.0.0.2", false));  // testing records nothing
  EXPECT_FALSE(kicked.Limit("10.0.0.2", true));
  At(1);
  EXPECT_TRUE(kicked.Limit("10.0.0.2", false));
  At(600);  // exactly the timeout old: still counted
  EXPECT_TRUE(kicked.Limit("10.0.0.2", false));
  At(600.5);
  EXPECT_FALSE(kicked.Limit("10.0.0.2", false));
  EXPECT_TRUE(kicked.items.empty());
}

TEST_F(GameClock, OtherKeysNeverLimitAKeyButStayUntilTheyTimeOut) {
  struct Player {
    int id;
  } a{1}, b{2};
  LimitQueue<const Player*> startedVote(0, 60);
  At(0);
  EXPECT_FALSE(startedVote.Limit(&a, true));
  EXPECT_FALSE(startedVote.Limit(&b, true));  // identity, not the same as a
  EXPECT_TRUE(startedVote.Limit(&a, true));
  At(10);
  EXPECT_EQ(startedVote.items.size(), 2u);
  At(60.25);
  // Both entries date from 0 and are now over 60 seconds old. Asking about a alone drops the entry
  // of b as well.
  EXPECT_FALSE(startedVote.Limit(&a, false));
  EXPECT_TRUE(startedVote.items.empty());
}

TEST_F(GameClock, TheWindowFollowsGameTimeSoAPauseStopsIt) {
  LimitQueue<int> healed(0, 60);
  At(0);
  EXPECT_FALSE(healed.Limit(7, true));
  // With scale 0, game time stays at 0 while the clock jumps 1000 seconds, so the entry still
  // counts. The test sets the scale back itself because TearDown does not.
  engine::Time::Get().SetTimeScale(0);
  clock->Set(1000);
  loop.Tick();
  EXPECT_TRUE(healed.Limit(7, false));
  engine::Time::Get().SetTimeScale(1);
}

}  // namespace
}  // namespace qw
