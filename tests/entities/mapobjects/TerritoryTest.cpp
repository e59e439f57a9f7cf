/*
 * Plays out gang wars over territories on a server world, then checks the coloured square a client
 * shows for one territory. In the server tests ten territories, all seen by one player, are set
 * up, wars are started or ended on them and time is moved by hand; the result is read from owner
 * and attacker indices, chat lines and the packets the fake host caught. The running-war flag sits
 * in the shared core, so what one territory does decides whether another may start. The client
 * tests use a scene and simulated clock of their own and call the square directly, without
 * packets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Territory.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"

namespace qw {
namespace {

// Spells out an expected packet field by field; the tests compare the whole buffer, so order and
// width of the fields count.
struct Bytes : test::ByteBuilder<Bytes> {
  using ByteBuilder::ByteBuilder;
};

constexpr uint8_t kNone = Util::invalidByte;
// Positions in the jobNames that SetUp fills and in FakeClient's colours and groups; reordering
// one of these lists breaks the expected chat lines and colours.
constexpr uint8_t kRed = 2, kBlue = 3;

struct TerritoryTest : test::ServerWorldFixture {
  ShPlayer* ann = nullptr;

  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterPropertyClasses();
    core->jobNames = {"Citizen", "Police", "Red Gang", "Blue Gang"};
    ann = Human("ann", 1);
  }
  // A territory of an owner at a cell, seen by ann.
  SvTerritory* Territory(uint8_t owner, int cell) {
    auto* t = Make<ShTerritory, SvTerritory>("Territory", Exterior(), {200.0f * cell, 0, 0});
    t->ownerIndex = owner;
    auto* sv = static_cast<SvTerritory*>(t->svEntity);
    // Seconds a war may last: the stats packets below start from this number and the "time runs
    // out" case waits it out.
    sv->attackTime = 300;
    t->gameObject()->SetActive(true);
    Add(t);
    // SetTerritory goes to subscribers only, so without this ann would receive none.
    sv->AddSubscribedPlayer(ann);
    return sv;
  }
  // Ten territories: two of the red gang, then the blue gang's.
  std::vector<SvTerritory*> Ten(int red = 2) {
    std::vector<SvTerritory*> out;
    for (int i = 0; i < 10; ++i) out.push_back(Territory(i < red ? kRed : kBlue, i));
    // Drops what the setup sent, so that LastTo finds only packets the war caused.
    core->host.sent.clear();
    return out;
  }
  // Later matches overwrite earlier ones, so the newest packet of that kind wins. An empty result
  // means the peer never got one.
  std::vector<uint8_t> LastTo(engine::PeerId peer, ClPacket id) const {
    std::vector<uint8_t> last;
    for (const auto& p : core->host.To(peer))
      if (!p.bytes.empty() && p.bytes[0] == static_cast<uint8_t>(id)) last = p.bytes;
    return last;
  }
};

TEST_F(TerritoryTest, ATerritoryIsPrivateAndRegistersItsCell) {
  SvTerritory* t = Territory(kBlue, 3);
  ASSERT_TRUE(t->subscribers);
  EXPECT_EQ(t->sector, nullptr);
  ASSERT_EQ(core->territoriesSet.size(), 1u);
  EXPECT_EQ(core->territoriesSet[0].first, (engine::Vector3{600, 0, 0}));
  EXPECT_EQ(core->territoriesSet[0].second, t->territory);
  const auto [id, entityLevel, own] =
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::TerritoryActivation>(
          test::ActivationBytes(*t));
  EXPECT_EQ(own.ownerIndex, kBlue);
  EXPECT_EQ(own.attackerIndex, kNone);
}

TEST_F(TerritoryTest, LimitsCountTheAttackersTerritories) {
  auto all = Ten();
  SvTerritory* war = all[5];
  war->StartGangWar(kRed);
  EXPECT_TRUE(core->gangWar);
  // Lives each side may lose, with red holding two of the ten territories.
  EXPECT_EQ(war->defenderLimit, 4);
  EXPECT_EQ(war->attackerLimit, 2);
  EXPECT_EQ(core->chat, (std::vector<std::string>{"Red Gang Attacking Blue Gang"}));
  EXPECT_EQ(LastTo(1, ClPacket::SetTerritory),
            Bytes(ClPacket::SetTerritory).Int(war->territory->ID).Byte(kBlue).Byte(kRed).b);
  EXPECT_EQ(LastTo(1, ClPacket::TerritoryStats),
            Bytes(ClPacket::TerritoryStats).Int(4).Int(2).Int(300).b);

  // One war in the whole world.
  all[7]->StartGangWar(kRed);
  EXPECT_EQ(all[7]->territory->attackerIndex, kNone);
  EXPECT_EQ(core->chat.size(), 1u);

  // Plugins may count past a limit before the next test.
  war->defendersKilled = 6;
  // Lives left are sent as limit minus killed, not held at zero: 4 - 6 = -2.
  war->SendTerritoryStats();
  EXPECT_EQ(LastTo(1, ClPacket::TerritoryStats),
            Bytes(ClPacket::TerritoryStats).Int(-2).Int(2).Int(300).b);
}

TEST_F(TerritoryTest, StatsReachEveryHumanAndTheTerritoryItsSubscribersOnly) {
  auto all = Ten();
  ShPlayer* bob = Human("bob", 2);  // subscribed to nothing
  (void)bob;
  all[5]->StartGangWar(kRed);
  EXPECT_EQ(LastTo(2, ClPacket::TerritoryStats),
            Bytes(ClPacket::TerritoryStats).Int(4).Int(2).Int(300).b);
  EXPECT_TRUE(LastTo(2, ClPacket::SetTerritory).empty());
  EXPECT_FALSE(LastTo(1, ClPacket::TerritoryStats).empty());
}

TEST_F(TerritoryTest, EndingAWarThatIsNotRunningLeavesTheRunningOneTheOnlyOne) {
  auto all = Ten();
  all[5]->StartGangWar(kRed);
  ASSERT_TRUE(core->gangWar);
  all[7]->EndGangWar(kBlue);  // a plugin ends a war that never started here
  EXPECT_TRUE(core->gangWar);
  all[8]->StartGangWar(kRed);
  // Refused because the war on territory 5 still holds the shared flag; had the stray end above
  // cleared it, two wars would run at once.
  EXPECT_EQ(all[8]->territory->attackerIndex, kNone);
  all[5]->EndGangWar(kBlue);
  EXPECT_FALSE(core->gangWar);
}

TEST_F(TerritoryTest, WarOutcomesOnTheClock) {
  struct Case {
    const char* name;
    int redOwned;  // of ten; the war is on territory 9
    int defendersKilled, attackersKilled;
    // Seconds from the start until the war must be over; 0 means it has already ended when
    // StartGangWar returns.
    double after;
    uint8_t owner;
    std::string outcome;
  };
  // In the last row red owns all ten, so territory 9 is red's own: red attacks itself and both
  // names in the outcome are the same.
  const Case cases[] = {
      {"time runs out", 2, 0, 0, 300, kBlue, "Blue Gang Defended Against Red Gang"},
      {"defenders lost their lives", 2, 4, 0, 0.5, kRed, "Red Gang Won Against Blue Gang"},
      {"attackers lost their lives", 2, 0, 2, 0.5, kBlue, "Blue Gang Defended Against Red Gang"},
      // No attacker lives: over at the first test.
      {"attacker holds every territory", 10, 0, 0, 0, kRed, "Red Gang Defended Against Red Gang"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto all = Ten(c.redOwned);
    SvTerritory* war = all[9];
    core->chat.clear();
    war->StartGangWar(kRed);
    war->defendersKilled = c.defendersKilled;
    war->attackersKilled = c.attackersKilled;
    if (c.after > 0) {
      // Stops a quarter second short of the end, then steps past it: 299.75 s is still war and
      // 300.75 s is not. With 0.5 the check falls at 0.25 s, which shows that lost lives count
      // only at the next half-second test, not at once.
      Advance(c.after - 0.25);
      EXPECT_TRUE(core->gangWar);
      // The test runs every 0.5 s from the war's start.
      Advance(0.5);
      Advance(0.5);
    }
    EXPECT_FALSE(core->gangWar);
    EXPECT_EQ(war->territory->ownerIndex, c.owner);
    EXPECT_EQ(war->territory->attackerIndex, kNone);
    ASSERT_EQ(core->chat.size(), 2u);
    EXPECT_EQ(core->chat[1], c.outcome);
    EXPECT_EQ(LastTo(1, ClPacket::SetTerritory),
              Bytes(ClPacket::SetTerritory).Int(war->territory->ID).Byte(c.owner).Byte(kNone).b);
    // Each case puts its ten on the same cells, so the old ones are destroyed, given a step to go,
    // and taken out of the shared set by hand.
    for (SvTerritory* t : all) t->entity->Destroy();
    Advance(0.04);
    core->territoriesSet.clear();
  }
}

TEST_F(TerritoryTest, JobIndicesOutsideTheListAreRefused) {
  SvTerritory* t = Territory(kBlue, 0);
  engine::LogCapture log;
  core->host.sent.clear();
  t->StartGangWar(9);
  t->StartGangWar(kNone);
  EXPECT_FALSE(core->gangWar);
  // The list has four jobs, so 4 is the first index past its end. The owner is tested here and the
  // attacker in the next call.
  EXPECT_FALSE(t->SvSetTerritory(4, kNone));
  EXPECT_FALSE(t->SvSetTerritory(kRed, 200));
  EXPECT_EQ(t->territory->ownerIndex, kBlue);
  EXPECT_TRUE(core->host.sent.empty());
  EXPECT_TRUE(log.Contains("[SVR] Territory"));
  // Ending a war that never ran defends against no job: nothing to announce.
  t->EndGangWar(kBlue);
  EXPECT_TRUE(core->chat.empty());
  // The owner is still sent to subscribers, with no attacker, although no war was running.
  EXPECT_EQ(LastTo(1, ClPacket::SetTerritory),
            Bytes(ClPacket::SetTerritory).Int(t->territory->ID).Byte(kBlue).Byte(kNone).b);
}

TEST_F(TerritoryTest, AWarWhoseTerritoryGoesLetsTheNextOneStart) {
  auto all = Ten();
  all[5]->StartGangWar(kRed);
  ASSERT_TRUE(core->gangWar);
  // Switching off the embattled territory has to release the shared flag, or no later war could
  // start.
  all[5]->gameObject()->SetActive(false);
  EXPECT_FALSE(core->gangWar);
  all[6]->StartGangWar(kRed);
  EXPECT_TRUE(core->gangWar);
}

// ---- the client's map square ----

class Messages final : public ClientPlayerService {
 public:
  std::vector<std::string> shown;
  void ShowGameMessage(const std::string& text) override { shown.push_back(text); }
};

class FakeClient final : public engine::Component, public EntityClientService {
 public:
  ShPlayer* local = nullptr;
  int localJob = -1;
  // Citizen, Police, Red Gang, Blue Gang.
  std::vector<engine::Color> colours{{1, 1, 1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {0, 0.5f, 1, 1}};
  std::vector<int> groups{0, 1, 4, 4};
  ShPlayer* LocalPlayer() const override { return local; }
  bool BeginRequest(SvPacket) override { return false; }
  void EndRequest(Channel) override {}
  // The alpha comes from the caller and only red, green and blue from the list, so the 0.25
  // expected below is the square's own choice. An index outside the list returns false and leaves
  // c as it was.
  bool JobColor(int job, float alpha, engine::Color& c) const override {
    if (job < 0 || job >= static_cast<int>(colours.size())) return false;
    c = colours[static_cast<size_t>(job)];
    c.a = alpha;
    return true;
  }
  int JobGroup(int job) const override {
    return job >= 0 && job < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(job)]
                                                             : -1;
  }
  int LocalJobIndex() const override { return localJob; }
};

struct TerritoryMap : ::testing::Test {
  engine::Scene scene{"Game", 0};
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{&scene};
  FakeClient* client = nullptr;
  Messages messages;
  ClTerritory* square = nullptr;

  void SetUp() override {
    ShManager::isClient = true;
    engine::Time::Get().UseClock(clock);
    // Frame(0.5) is longer than the 1/3 s that TearDown puts back, so the cap is raised to let
    // each step count in full.
    engine::Time::Get().SetMaximumDeltaTime(100000);
    RegisterEntityClasses();
    RegisterPropertyClasses();
    engine::GameObject* managers = scene.CreateObject("Managers");
    auto* shm = managers->AddComponent<ShManager>();
    client = managers->AddComponent<FakeClient>();
    auto* me = scene.CreateObject("Me")->AddComponent<ShPlayer>();
    me->clPlayer = &messages;
    client->local = me;
    engine::GameObject* o = scene.CreateObject("Territory");
    o->AddComponent<engine::MeshRenderer>();
    auto* sh = o->AddComponent<ShTerritory>();
    square = o->AddComponent<ClTerritory>();
    sh->PreInitialize(4, shm, client);
    loop.Tick();
  }
  // The client flag, the delta cap and the clock are shared by the whole process and would leak
  // into later tests.
  void TearDown() override {
    ShManager::isClient = false;
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Frame(double seconds) {
    clock->Advance(seconds);
    loop.Tick();
  }
};

TEST_F(TerritoryMap, TheOwnersColourAndTheHelpMessages) {
  struct Case {
    int localJob;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {kRed, {"Help your gang attack!"}},
      {kBlue, {"Help your gang defend!"}},
      {1, {}},  // police: no gang
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.localJob);
    client->localJob = c.localJob;
    messages.shown.clear();
    // Without an attacker only the colour changes. The message comes with the second call, when
    // red appears as attacker.
    square->ClSetTerritory(kBlue, kNone);
    EXPECT_EQ(square->SpriteColor(), (engine::Color{0, 0.5f, 1, 0.25f}));
    EXPECT_TRUE(messages.shown.empty());
    square->ClSetTerritory(kBlue, kRed);
    EXPECT_EQ(messages.shown, c.shown);
  }
}

TEST_F(TerritoryMap, ColoursFlashFromOwnerToAttackerEachSecond) {
  square->ClSetTerritory(kBlue, kNone);
  Frame(0.5);
  square->ClSetTerritory(kBlue, kRed);
  const double start = engine::Time::Get().time();
  Frame(0.25);  // the routine's first frame waits
  Frame(0.25);
  // The blend follows the fraction of the current second on the game clock, not the time since the
  // war began. At f = 0.25, blue gang's (0, 0.5, 1) on its way to red's (1, 0, 0) gives (0.25,
  // 0.375, 0.75).
  const float f = static_cast<float>(start + 0.5 - std::floor(start + 0.5));
  const engine::Color c = square->SpriteColor();
  EXPECT_NEAR(c.r, 1.0f * f, 1e-4);
  EXPECT_NEAR(c.g, 0.5f * (1 - f), 1e-4);
  EXPECT_NEAR(c.b, 1 - f, 1e-4);
  EXPECT_FLOAT_EQ(c.a, 0.25f);
  // The war ends: the owner's colour, and it stays.
  square->ClSetTerritory(kRed, kNone);
  Frame(0.3);
  EXPECT_EQ(square->SpriteColor(), (engine::Color{1, 0, 0, 0.25f}));
}

}  // namespace
}  // namespace qw
