// Missions on a headless server scene whose map has no spawn locations, no
// jails and a waypoint without neighbours: each mission that cannot place
// its participants cancels itself with its message instead of crashing or
// walking the graph for ever, and the runner then ends it in the same
// frame. Also the kick vote's thresholds.
#include <gtest/gtest.h>

#include "entities/core/ShPlayer.h"
#include "entities/hazards/Hazards.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/mapobjects/Zones.h"
#include "server/SvManager.h"
#include "server/gameplay/GameplayModules.h"
#include "server/gameplay/Missions.h"
#include "server/gameplay/Votes.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "world/Template.h"

namespace qw {
namespace {

// The broadcasts, in order.
struct BroadcastParts : StandInParts {
  std::vector<std::string> said;
  void ChatSendToAll(const std::string& message) override { said.push_back(message); }
};

class Missions : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    RegisterMissionsAndVotes();
    ServerWorldFixture::SetUp();
    // The manager lives in managerScene, apart from the fixture's scene, so a test that needs a
    // mission's routine to move on must tick a FrameLoop on managerScene itself.
    manager = managerScene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    shm->svManager = manager;
    // The pre-increment gives ann peer 1 and bob peer 2, and both start out as participants.
    for (const char* name : {"ann", "bob"}) manager->missionPlayers.Add(Human(name, ++peer));
  }
  void TearDown() override {
    // managerScene is declared before world, parts and process, so it is destroyed after them.
    // Destroying the manager here keeps it from outliving the services whose addresses it was
    // given.
    managerScene.DestroyImmediate(manager->gameObject());
    ServerWorldFixture::TearDown();
  }
  // The index follows the order of the entity collection. The cast is unchecked: it relies on
  // every player here having a FakeServerPlayer as its svEntity.
  std::vector<std::string> Told(std::size_t i) const {
    return static_cast<test::FakeServerPlayer*>(players()[i]->svEntity)->messages;
  }
  // Rebuilt from the live entities on every call, so no list has to be kept in step when a mission
  // adds other entities; the cast filters those out.
  std::vector<ShPlayer*> players() const {
    std::vector<ShPlayer*> out;
    for (ShEntity* e : EntityCollections::Entities())
      if (auto* p = dynamic_cast<ShPlayer*>(e)) out.push_back(p);
    return out;
  }

  engine::Scene managerScene{"Managers", 1};
  StandInWorld world;
  BroadcastParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  engine::PeerId peer = 0;
};

TEST_F(Missions, OnesThatCannotPlaceTheirPlayersCancelInTheSameFrame) {
  struct Case {
    int index;
    const char* said;
  } cases[] = {
      {0, "No spawn locations, mission cancelled"},
      {2, "No jails, mission cancelled"},
      {3, "No jails, mission cancelled"},
      // Nobody drives a wheeled transport.
      {4, "No valid participants, race cancelled"},
  };
  for (const Case& c : cases) {
    parts.said.clear();
    // SetUp added both players for the first round; the later rounds need them again because a
    // cancelled mission leaves the list empty.
    for (ShPlayer* p : players()) manager->missionPlayers.Add(p);
    // No frame loop is ticked in this test, so start, cancellation and clean-up must all happen
    // inside this call for the checks below to hold.
    manager->SetMission(c.index);
    EXPECT_EQ(manager->curMission, nullptr) << c.index;
    EXPECT_TRUE(manager->missionPlayers.empty()) << c.index;
    EXPECT_EQ(parts.said, std::vector<std::string>{c.said}) << c.index;
  }
  // The drunken brawl drugged nobody, and the race told both walkers.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(static_cast<test::FakeServerPlayer*>(players()[i]->svEntity)->injuries.empty());
    // The messages are not cleared between rounds, so this exact match also shows that the three
    // earlier missions told the players nothing in private.
    EXPECT_EQ(Told(i), std::vector<std::string>{"You're disqualified for an invalid vehicle"});
  }
}

TEST_F(Missions, APrisonBrawlFightsInAJailDrunkenWithDruggedHeadsAndArmsThenGoesToASpawn) {
  engine::GameObject* cell = scene.CreateObject("Jail", Exterior());
  cell->transform()->SetPosition({50, 0, 0});
  manager->jails.emplace_back(cell->AddComponent<Jail>());
  engine::GameObject* street = scene.CreateObject("SpawnLocation", Exterior());
  // Jail at x = 50 and spawn at x = -50: the x coordinate alone tells where a player was put.
  street->transform()->SetPosition({-50, 0, 0});
  manager->spawnLocations.emplace_back(street->AddComponent<SpawnLocation>());
  engine::FrameLoop managerLoop{&managerScene};
  using Drug = std::pair<BodyPart, BodyEffect>;
  // Compared as a whole list, so the order counts: head first, then arms.
  const std::vector<Drug> drunk{{BodyPart::Head, BodyEffect::Drugged},
                                {BodyPart::Arms, BodyEffect::Drugged}};
  struct Case {
    int index;
    std::vector<Drug> injuries;
  } cases[] = {{2, {}}, {3, drunk}};
  for (const Case& c : cases) {
    for (ShPlayer* p : players()) {
      // Injuries pile up in the fake across rounds, while the check below expects those of a
      // single mission.
      static_cast<test::FakeServerPlayer*>(p->svEntity)->injuries.clear();
      manager->missionPlayers.Add(p);
    }
    manager->SetMission(c.index);
    ASSERT_NE(manager->curMission, nullptr) << c.index;
    // Checked before any tick: the move to the jail and the drugging belong to the start of the
    // mission itself.
    for (ShPlayer* p : players()) {
      EXPECT_NEAR(p->GetPosition().x, 50, 1e-3f) << c.index;
      EXPECT_EQ(static_cast<test::FakeServerPlayer*>(p->svEntity)->injuries, c.injuries) << c.index;
    }
    manager->curMission = nullptr;  // the mission ends
    Advance(0.02);
    managerLoop.Tick();  // the mission routine runs on the manager's scene
    for (ShPlayer* p : players()) EXPECT_NEAR(p->GetPosition().x, -50, 1e-3f) << c.index;
    EXPECT_TRUE(manager->missionPlayers.empty());
  }
}

TEST_F(Missions, ABattleRoyaleWatchesItsPlayersWithADeathZoneThatGoesWithTheMission) {
  // The template text below names these classes, so they are registered before it is parsed.
  RegisterHazardClasses();
  sm->AddToCollections(Template::ParseText(
      R"({"name": "DeathZone", "sh": {"class": "ShDeathZone"}, "sv": {"class": "SvDeathZone"}})",
      "test"));
  manager->deathZoneTemplate = sm->GetEntity("DeathZone");
  engine::GameObject* street = scene.CreateObject("SpawnLocation", Exterior());
  street->transform()->SetPosition({-50, 0, 0});
  manager->spawnLocations.emplace_back(street->AddComponent<SpawnLocation>());
  engine::FrameLoop managerLoop{&managerScene};
  for (ShPlayer* p : players()) manager->missionPlayers.Add(p);
  // The same index that cancels without spawn locations; the one added above lets it start.
  manager->SetMission(0);
  ASSERT_NE(manager->curMission, nullptr);
  ShEntity* zone = nullptr;
  for (ShEntity* e : EntityCollections::Entities())
    if (dynamic_cast<ShDeathZone*>(e)) zone = e;
  ASSERT_NE(zone, nullptr);
  // Copied while the zone is alive: after the mission the pointer may dangle, so the last check
  // looks the zone up by ID.
  const std::int32_t zoneID = zone->ID;
  ASSERT_NE(zone->svEntity->subscribers, nullptr);
  for (ShPlayer* p : players()) {
    EXPECT_NEAR(p->GetPosition().x, -50, 1e-3f) << "at a spawn";
    EXPECT_TRUE(zone->svEntity->subscribers->Contains(p)) << p->username;
  }
  manager->curMission = nullptr;  // the mission ends
  Advance(0.02);
  managerLoop.Tick();
  // A further step after the manager's tick, in which the routine sees the end, before the zone is
  // looked up.
  Advance(0.02);
  EXPECT_EQ(EntityCollections::FindByID(zoneID), nullptr) << "the zone went with it";
}

TEST_F(Missions, LiningUpRacersAtADeadEndGivesUp) {
  auto* race = dynamic_cast<Race*>(shm->missions[4].get());
  ASSERT_NE(race, nullptr);
  engine::GameObject* o = scene.CreateObject("Waypoint", Exterior());
  race->startWaypoint = o->AddComponent<Waypoint>();
  // Set directly instead of through SetMission, which would cancel the race at once because
  // neither player drives a wheeled transport.
  manager->curMission = race;
  EXPECT_FALSE(race->SpawnRacers());
  EXPECT_EQ(manager->curMission, nullptr);
  EXPECT_EQ(parts.said, std::vector<std::string>{"Cannot spawn all racers"});
  // SetMission did not run here, so the test calls the race's exit itself.
  race->ExitMission();
}

TEST(VoteKickThreshold, AtLeastThreeYesAndMoreThanThreeQuarters) {
  // The share must be strictly above 0.75: 3 of 4 and 6 of 8 are exactly 0.75 and fail, 4 of 5
  // (0.8) and 7 of 9 (about 0.78) pass. Two yes of two is a full share but too few votes, and a
  // vote nobody answered must fail too.
  struct Case {
    std::size_t yes, no;
    bool kicked;
  } cases[] = {{2, 0, false}, {3, 0, true}, {3, 1, false}, {4, 1, true},
               {6, 2, false}, {7, 2, true}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(VoteKick::Passes(c.yes, c.no), c.kicked) << c.yes << " yes, " << c.no << " no";
}

}  // namespace
}  // namespace qw
