// Computer-controlled characters finding and walking their way on a
// headless server scene: a 60 m floor with its navigation mesh on the
// server's path finder, game time on a simulated clock. Paths and their
// penalties, waypoints and graph nodes, steering on foot, the movement
// states with the stuck check, and the waypoint groups' spawn slots,
// rates and police.
#include <gtest/gtest.h>

#include <set>

#include "engine/log/Log.h"
#include "engine/nav/NavInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWearable.h"
#include "entities/items/ItemClasses.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/Waypoint.h"
#include "foundation/DeltaInv.h"
#include "server/BuyerType.h"
#include "server/SvManager.h"
#include "server/WaypointGroup.h"
#include "server/player/State.h"
#include "server/player/States.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/Job.h"
#include "server/plugin/JobInfo.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/FakeProcess.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "world/Place.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;
class PlainJob : public Job {};

constexpr int kDestroySelf = static_cast<int>(GameSourceEvent::PlayerDestroySelf);

struct RecordingWorld : StandInWorld {
  engine::NetHost* host = nullptr;
  engine::NetHost* Host() override { return host; }
};

class Npc : public test::ServerWorldFixture {
 protected:
  void SetUp() override {
    ServerWorldFixture::SetUp();
    ShManager::gameStarted = true;
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {60, 1, 60};
    engine::NavInput in;
    in.AddBox({0, -0.5f, 0}, {60, 1, 60});
    std::string why;
    mesh = engine::NavMesh::Build(in, engine::Bounds({0, 2, 0}, {60, 8, 60}),
                                  engine::NavBuildSettings{}, &why);
    ASSERT_TRUE(mesh) << why;
    world.host = &core->host;
    manager = managerScene.CreateObject("SvManager")
                  ->AddComponent<SvManager>(ServerServices{&world, &parts, &process});
    manager->api = std::make_unique<QWAPI>();
    GameEvents::SetSink(&events);
    manager->api->Jobs.emplace_back(std::make_shared<JobInfo>(
        nullptr, "Citizen", "", CharacterType::All, 0, GroupIndex::Citizen, 0, ColorStruct{}, 1.0f,
        0, std::vector<Transports>{}, std::vector<Upgrades>{}));
    manager->pathFinder.SetGraphs({mesh.get()});
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    managerScene.DestroyImmediate(manager->gameObject());
    ServerWorldFixture::TearDown();
  }

  // A computer-controlled walker with top speed 5, spawned and ticking.
  // Stopped, so its brain's first state is Stop where it spawned rather
  // than a waypoint walk (the floor has none); tests set the state they test.
  SvPlayer* Bot(Vector3 at) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), at);
    p->isHuman = false;
    static_cast<SvPlayer*>(p->svEntity)->stop = true;
    p->characterType = CharacterType::Human;
    p->maxSpeed = 5;
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    Advance(0);
    return static_cast<SvPlayer*>(p->svEntity);
  }
  ShPlayer* Walker(Vector3 at) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), at);
    p->isHuman = true;
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    return p;
  }
  // Held where it stands whatever its input (a kinematic body).
  static void Pin(SvPlayer* sv) {
    if (sv->player->positionRB) sv->player->positionRB->SetKinematic(true);
  }
  Waypoint* Point(Vector3 at, WaypointType type = WaypointType::Player) {
    engine::GameObject* o = scene.CreateObject("Waypoint", Exterior());
    o->transform()->SetPosition(at);
    auto* w = o->AddComponent<Waypoint>();
    w->waypointType = type;
    return w;
  }
  void Refresh() { sm->places[0]->UpdateFields(); }
  int DestroySelfCount() const {
    return static_cast<int>(events.Of(GameSourceEvent::PlayerDestroySelf).size());
  }
  static int StateOf(const SvPlayer* sv) { return sv->CurrentState(); }

  engine::Scene managerScene{"Managers", 1};
  RecordingWorld world;
  StandInParts parts;
  test::FakeProcess process;
  SvManager* manager = nullptr;
  std::unique_ptr<engine::NavMesh> mesh;
};

// ---- steering and paths ---------------------------------------------------------------

TEST_F(Npc, SteeringOnFootTurnsThePointIntoForwardAndSidewaysInput) {
  SvPlayer* sv = Bot({0, 0, 0});
  struct Case {
    Vector3 to;
    Vector3 input;  // forward, vertical, sideways (left positive)
  } cases[] = {
      {{0, 0, 10}, {1, 0, 0}},       {{0, 0, -10}, {-1, 0, 0}},
      {{0, 0.8f, 0}, {0.4f, 0, 0}},   // straight above: half the height
      {{0, 5, 0}, {1, 0, 0}},         // clamped
      {{3, 0, 0.2f}, {0.2f, 0, -1}},  // to the right
      {{-0.5f, 0, 0}, {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    sv->MoveTo(c.to);
    EXPECT_NEAR(sv->player->input.x, c.input.x, 1e-4f) << c.to.x << " " << c.to.y << " " << c.to.z;
    EXPECT_NEAR(sv->player->input.y, 0, 1e-6f);
    EXPECT_NEAR(sv->player->input.z, c.input.z, 1e-4f) << c.to.x << " " << c.to.y << " " << c.to.z;
  }
}

TEST_F(Npc, APathIsAnsweredLaterAndWalkedFromItsSecondCorner) {
  SvPlayer* sv = Bot({-20, 0, -20});
  sv->GetPath({20, 0, 20});
  EXPECT_NE(sv->seeker, 0u);
  // While the search runs the walker waits.
  sv->player->input = {1, 0, 1};
  EXPECT_TRUE(sv->player->svMountable->MoveLookNavPath());
  EXPECT_EQ(sv->player->input.SqrMagnitude(), 0);
  manager->pathFinder.Update();
  ASSERT_TRUE(sv->path);
  EXPECT_EQ(sv->seeker, 0u);
  EXPECT_EQ(sv->nodeIndex, 1);
  EXPECT_TRUE(sv->ValidNodeIndex());
  EXPECT_TRUE(sv->player->svMountable->MoveLookNavPath());
  EXPECT_GT(sv->player->input.x, 0);  // toward the next corner
  // Standing on the last corner the path is used up.
  sv->player->SetPosition(sv->path->corners.back());
  sv->nodeIndex = static_cast<int>(sv->path->corners.size()) - 1;
  EXPECT_FALSE(sv->player->svMountable->MoveLookNavPath());
  EXPECT_EQ(DestroySelfCount(), 0);
}

TEST_F(Npc, AFailedSearchClearsThePathAndAsksForTheCharactersEnd) {
  SvPlayer* sv = Bot({0, 0, 0});
  sv->GetPath({5, 0, 5});
  manager->pathFinder.Update();
  ASSERT_TRUE(sv->path);
  sv->GetPath({500, 0, 0});  // off the mesh
  manager->pathFinder.Update();
  EXPECT_FALSE(sv->path);
  EXPECT_EQ(DestroySelfCount(), 1);
}

// A search that only gets near its end (a floor no way leads to) has not
// found the way there: it fails like one that found nothing.
TEST_F(Npc, APathThatEndsShortOfItsEndCountsAsAFailedSearch) {
  engine::NavInput in;
  in.AddBox({0, -0.5f, 0}, {60, 1, 60});
  in.AddBox({0, -0.5f, 100}, {20, 1, 20});  // an island past a 40 m gap
  std::string why;
  auto islands = engine::NavMesh::Build(in, engine::Bounds({0, 2, 40}, {60, 8, 140}),
                                        engine::NavBuildSettings{}, &why);
  ASSERT_TRUE(islands) << why;
  const auto partial = islands->FindPath({0, 0, 0}, {0, 0, 100});
  ASSERT_TRUE(partial);
  ASSERT_FALSE(partial->complete);
  manager->pathFinder.SetGraphs({islands.get()});
  SvPlayer* sv = Bot({0, 0, 0});
  sv->GetPath({0, 0, 20});
  manager->pathFinder.Update();
  ASSERT_TRUE(sv->path);
  sv->GetPath({0, 0, 100});
  manager->pathFinder.Update();
  EXPECT_FALSE(sv->path);
  EXPECT_EQ(DestroySelfCount(), 1);
  manager->pathFinder.SetGraphs({mesh.get()});
}

TEST_F(Npc, TwoHuntersPenaliseEachOthersPathAndTakeOffExactlyWhatTheyAdded) {
  ShPlayer* target = Walker({0, 0, 20});
  SvPlayer* a = Bot({-20, 0, -20});
  SvPlayer* b = Bot({20, 0, -20});
  a->targetEntity = target;
  b->targetEntity = target;
  a->GetPath({0, 0, 20});
  manager->pathFinder.Update();
  ASSERT_TRUE(a->path);
  // b's search steers clear of a's path and of the target's line of fire.
  b->GetPathAvoidance({0, 0, 20});
  manager->pathFinder.Update(0);
  EXPECT_GE(b->editedNodes.size(), a->path->polys.size());
  for (engine::NavPolyRef n : a->path->polys) EXPECT_GE(mesh->Penalty(n), SvPlayer::penalty);
  manager->pathFinder.Update();
  ASSERT_TRUE(b->path);
  EXPECT_TRUE(b->editedNodes.empty());
  // a searches again, now around b's path; then everything is back.
  a->GetPathAvoidance({0, 0, 20});
  manager->pathFinder.Flush();
  EXPECT_EQ(mesh->penalisedPolyCount(), 0u);
  EXPECT_EQ(DestroySelfCount(), 0);
}

TEST_F(Npc, ACharacterDestroyedDuringItsSearchGetsNoAnswerAndItsPenaltiesComeOff) {
  ShPlayer* target = Walker({0, 0, 20});
  SvPlayer* a = Bot({-20, 0, -20});
  SvPlayer* b = Bot({20, 0, -20});
  a->GetPath({0, 0, 20});
  manager->pathFinder.Update();
  ASSERT_TRUE(a->path);
  b->targetEntity = target;
  b->GetPathAvoidance({0, 0, 20});
  manager->pathFinder.Update(0);  // the edits, not the search
  ASSERT_GT(mesh->penalisedPolyCount(), 0u);
  b->player->Destroy();
  manager->pathFinder.Flush();
  EXPECT_EQ(mesh->penalisedPolyCount(), 0u);
  EXPECT_EQ(DestroySelfCount(), 0);
  EXPECT_EQ(manager->pathFinder.pendingSearches(), 0u);
}

// ---- waypoints and graph nodes -----------------------------------------------------------

TEST_F(Npc, TheClosestWaypointIsMeasuredOneMetreUpAndALoneOneLeadsToItself) {
  // Unraised the upper one is nearer; raised by 1 m the lower one is.
  Waypoint* low = Point({0, -1, 0});
  Waypoint* high = Point({0, 0.8f, 0});
  Point({0, 0, 0}, WaypointType::Vehicle);
  Refresh();
  SvPlayer* sv = Bot({0, 0, 0});
  Pin(sv);
  sv->player->SetPosition({0, 0, 0});
  EXPECT_EQ(sv->GetClosestWaypoint(), low);
  ASSERT_TRUE(sv->SelectNextWaypoint());
  sv->player->input = {1, 0, 0.5f};
  sv->UpdateNextWaypoint();
  EXPECT_EQ(sv->nextWaypoint.Get(), low);          // no neighbours: itself
  EXPECT_EQ(sv->player->input.SqrMagnitude(), 0);  // and the walk stops there
  low->neighbors.push_back(high);
  sv->UpdateNextWaypoint();
  EXPECT_EQ(sv->nextWaypoint.Get(), high);
}

TEST_F(Npc, NoWaypointOrNodeNearbyIsLoggedAndAsksForTheEnd) {
  engine::LogCapture log;
  SvPlayer* sv = Bot({0, 0, 0});
  sv->player->Go()->SetName("Walker");
  EXPECT_FALSE(sv->SelectNextWaypoint());
  EXPECT_TRUE(log.Contains("[SVR] Walker has no waypoints nearby"));
  EXPECT_EQ(DestroySelfCount(), 1);
  manager->pathFinder.SetGraphs({});
  EXPECT_FALSE(sv->SetState(static_cast<int>(StateIndex::Wander)));
  EXPECT_TRUE(log.Contains("[SVR] Walker has no nodes nearby"));
  EXPECT_EQ(DestroySelfCount(), 2);
}

TEST_F(Npc, AWandererWalksFromNodeToConnectedNode) {
  SvPlayer* sv = Bot({0, 0, 0});
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Wander)));
  const engine::NavPolyRef first = sv->nextNode;
  ASSERT_NE(first, 0u);
  Vector3 at;
  ASSERT_TRUE(sv->NextNode(at));
  sv->UpdateNextNode();
  const auto next = mesh->Connections(first);
  EXPECT_NE(std::find(next.begin(), next.end(), sv->nextNode), next.end());
  // Far from the node it walks there.
  sv->player->SetPosition({25, 0, 25});
  ASSERT_TRUE(sv->NextNode(at));
  sv->player->svMountable->MoveLookNodePath();
  EXPECT_GT(sv->player->input.SqrMagnitude(), 0.1f);
}

// ---- the movement states ----------------------------------------------------------------

TEST_F(Npc, StandingStillOrMovingEnoughIsNotStuckButPushingWithoutGettingAnywhereIs) {
  struct Case {
    float forward;
    float moved;
    bool stuck;
  } cases[] = {
      {0.1f, 0, false},  // no forward push
      {1, 1.5f, false},  // 2.25 above 0.4 x top speed 5
      {1, 1.41f, true},  // 1.99 within it
      {0.2f, 0, true},
  };
  for (const Case& c : cases) {
    SvPlayer* sv = Bot({0, 0, 0});
    Pin(sv);
    ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Stop)));
    auto* moving = static_cast<MovingState*>(sv->currentState);
    sv->player->input = {c.forward, 0, 0};
    Advance(1);
    sv->player->SetPosition({c.moved, 0, 0});
    sv->player->input = {c.forward, 0, 0};
    Advance(4.2);  // the check after 5 s
    EXPECT_EQ(moving->jumped, c.stuck) << c.forward << " " << c.moved;
    sv->player->Destroy();
    Advance(0);
  }
}

TEST_F(Npc, AStuckWalkerJumpsThenBacksOutAndComesBackToSearchItsWaypoint) {
  Waypoint* ahead = Point({0, 0, 25});
  Refresh();
  SvPlayer* sv = Bot({0, 0, -25});
  Pin(sv);
  sv->nextWaypoint = ahead;
  sv->onWaypoints = true;
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Waypoint)));
  Advance(0.1);
  EXPECT_GT(sv->player->input.x, 0.9f);  // walking to the waypoint, held in place
  Advance(5.0);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::Waypoint));
  EXPECT_TRUE(static_cast<MovingState*>(sv->currentState)->jumped);
  Advance(5.1);
  ASSERT_EQ(StateOf(sv), static_cast<int>(StateIndex::Unstuck));
  EXPECT_EQ(sv->player->input.x, -1);  // full reverse
  EXPECT_FALSE(sv->onWaypoints);       // the walk was left
  Advance(1.6);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::Waypoint));
  EXPECT_NE(sv->seeker, 0u);  // a new path to the waypoint
  EXPECT_EQ(DestroySelfCount(), 0);
}

TEST_F(Npc, AFourthUnstuckWithinAMinuteAsksForTheCharactersEndInstead) {
  SvPlayer* sv = Bot({0, 0, 0});
  Pin(sv);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(manager->unstuck.Limit(sv->player));
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Stop)));
  sv->player->input = {1, 0, 0};
  Advance(5.1);  // jumps
  sv->player->input = {1, 0, 0};
  Advance(5.1);
  EXPECT_EQ(DestroySelfCount(), 1);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::Stop));
}

TEST_F(Npc, ATimedStateGoesBackToTheStateItInterrupted) {
  SvPlayer* sv = Bot({0, 0, 0});
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Stop)));
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::PullOver)));
  EXPECT_EQ(sv->player->input.x, 0.5f);
  EXPECT_EQ(sv->player->input.z, -0.5f);
  Advance(2.9);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::PullOver));
  Advance(0.2);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::Stop));
  EXPECT_EQ(sv->player->input.SqrMagnitude(), 0);
}

TEST_F(Npc, StatesSetTheirMoveModeWhileCurrentAndTheSlowOneAfter) {
  SvPlayer* sv = Bot({0, 0, 0});
  struct Case {
    StateIndex state;
    std::uint8_t mode;
  } cases[] = {
      {StateIndex::Stop, 0}, {StateIndex::Flee, 1}, {StateIndex::Null, 2}, {StateIndex::Freeze, 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(sv->SetState(static_cast<int>(c.state)));
    EXPECT_EQ(sv->player->mode, c.mode) << static_cast<int>(c.state);
    EXPECT_EQ(sv->StateMoveMode(), c.mode);
  }
}

TEST_F(Npc, ATickStopsAtTheLevelThatSwitchedTheState) {
  SvPlayer* sv = Bot({0, 0, 0});
  Pin(sv);
  ASSERT_TRUE(sv->SetState(static_cast<int>(StateIndex::Stop)));
  sv->player->input = {1, 0, 0};
  Advance(5.1);
  sv->player->input = {1, 0, 0};
  // The moving level switches to Unstuck; Stop's level must not run on
  // (it would turn to its stop rotation and keep the old state's flag).
  Advance(5.1);
  EXPECT_EQ(StateOf(sv), static_cast<int>(StateIndex::Unstuck));
  auto* stop = static_cast<StopState*>(sv->states[static_cast<int>(StateIndex::Stop)].get());
  EXPECT_TRUE(stop->StateChanged());
}

// ---- waypoint groups -----------------------------------------------------------------------

TEST_F(Npc, SpawnSlotsLie12MetresApartAndClearOfBothEnds) {
  struct Case {
    float length;
    std::vector<float> at;
  } cases[] = {{24, {}}, {30, {12}}, {37, {12, 24}}, {60, {12, 24, 36}}};
  float z = -25;
  WaypointGroup group{0, WaypointType::Player, 0.5f};
  std::vector<std::pair<Waypoint*, Case>> edges;
  for (const Case& c : cases) {
    Waypoint* w = Point({-25, 0, z});
    Waypoint* v = Point({-25 + c.length, 0, z});
    w->neighbors.push_back(v);
    edges.push_back({w, c});
    z += 15;
  }
  // An edge listed at both ends gets slots from each end.
  edges.front().first->neighbors.front()->neighbors.push_back(edges.front().first);
  Refresh();
  group.Initialize(*manager);
  std::vector<Vector3> slots;
  for (const auto& [cell, list] : group.spawns)
    for (const Spawn& s : list) {
      EXPECT_EQ(Sectors::GetSectorFloor(s.position), cell);
      slots.push_back(s.position);
    }
  std::size_t expected = 0;
  for (const auto& [w, c] : edges) {
    expected += c.at.size();
    for (float d : c.at) {
      const Vector3 p = w->Position() + Vector3{d, 0, 0};
      EXPECT_NE(std::find_if(slots.begin(), slots.end(),
                             [&](Vector3 s) { return (s - p).SqrMagnitude() < 1e-4f; }),
                slots.end())
          << c.length << " at " << d;
    }
  }
  EXPECT_EQ(slots.size(), expected);  // the 24 m edge has none either way
}

TEST_F(Npc, TheSpawnRateFallsAsRandomSpawnsFillTheSector) {
  WaypointGroup group{0, WaypointType::Player, 0.5f};
  group.Initialize(*manager);
  const SectorCell cell{0, 0};
  EXPECT_FLOAT_EQ(group.AdjustedSpawnRate(cell, 16, WaypointType::Player), 0.5f);  // no sector
  std::vector<SvPlayer*> bots;
  for (int i = 0; i < 8; ++i) {
    SvPlayer* sv = Bot({5, 0, 5});
    sv->randomSpawn = true;
    bots.push_back(sv);
  }
  Advance(1.1);  // the sectors are entered a frame late
  const Sector* sector = manager->sectors.Find({Exterior()->InstanceId(), cell.x, cell.y});
  ASSERT_TRUE(sector);
  const int n = sector->AreaTypeCount(WaypointType::Player);
  EXPECT_GT(n, 0);
  EXPECT_FLOAT_EQ(group.AdjustedSpawnRate(cell, 16, WaypointType::Player),
                  0.5f * (1 - static_cast<float>(n) / 16));
  EXPECT_LE(group.AdjustedSpawnRate(cell, static_cast<float>(n) / 2, WaypointType::Player), 0);
}

TEST_F(Npc, APoolOnlyOfBusyCharactersGivesNoneAndPoliceNeedAPoliceJobAndADoor) {
  WaypointGroup group{0, WaypointType::Player, 0.5f};
  group.Initialize(*manager);
  SvPlayer* busy = Bot({0, 0, 0});  // active: spawned
  manager->api->Jobs[0]->randomEntities[0].Add(busy->player);
  EXPECT_EQ(group.GetAvailable(0, WaypointType::Player), nullptr);
  std::uint8_t job = 7;
  EXPECT_EQ(group.GetAvailable(nullptr, {}, job, WaypointType::Player), nullptr);
  EXPECT_EQ(job, 0);
  // A free one in the pool is taken; a wanted player outside gets nobody.
  busy->player->Go()->SetActive(false);
  EXPECT_EQ(group.GetAvailable(0, WaypointType::Player), busy->player);
  ShPlayer* wanted = Walker({10, 0, 10});
  wanted->wantedLevel = 1;  // police only hunt the wanted
  EXPECT_EQ(group.SpawnAttack(wanted), nullptr);
  // Indoors, without a police job (index 0 is a citizen job), still nobody.
  engine::GameObject* door = scene.CreateObject("Door", Apartment());
  door->AddComponent<ShDoor>();
  sm->places[1]->SetMainDoor(door->GetComponent<ShDoor>());
  wanted->MainT()->SetParent(Apartment());
  EXPECT_EQ(group.SpawnAttack(wanted), nullptr);
  // With job 0 a police job, the officer comes through the door for him.
  manager->api->Jobs[0]->shared.groupIndex = GroupIndex::LawEnforcement;
  door->transform()->SetPosition({3, 0, 4});
  ShPlayer* officer = group.SpawnAttack(wanted);
  ASSERT_EQ(officer, busy->player);
  EXPECT_TRUE(officer->Go()->activeSelf());
  EXPECT_LT((officer->GetPosition() - Vector3{3, 0, 4}).SqrMagnitude(), 1e-3f);
  EXPECT_EQ(busy->targetPlayer.Get(), wanted);
  EXPECT_EQ(busy->spawner.Get(), wanted);
}

// The whole way: an officer from the police pool comes through the door of
// the wanted player's apartment and walks up to him over the mesh. The
// player stands on the floor (his capsule finds the ground), as a chase
// needs.
TEST_F(Npc, AnOfficerSentForAWantedPlayerWalksUpToHim) {
  WaypointGroup group{0, WaypointType::Player, 0.5f};
  group.Initialize(*manager);
  manager->api->Jobs[0]->shared.groupIndex = GroupIndex::LawEnforcement;
  SvPlayer* officer = Bot({0, 0, 0});
  officer->stop = false;
  officer->player->Go()->SetActive(false);
  manager->api->Jobs[0]->randomEntities[0].Add(officer->player);
  ShPlayer* wanted = Walker({15, 0, 15});
  wanted->wantedLevel = 2;
  auto* capsule = wanted->gameObject()->AddComponent<engine::CapsuleCollider>();
  capsule->height = 1.8f;
  capsule->radius = 0.4f;
  capsule->center = {0, 0.9f, 0};
  wanted->capsule = capsule;
  engine::GameObject* door = scene.CreateObject("Door", Apartment());
  door->AddComponent<ShDoor>();
  door->transform()->SetPosition({-15, 0, -15});
  sm->places[1]->SetMainDoor(door->GetComponent<ShDoor>());
  wanted->MainT()->SetParent(Apartment());
  Advance(1);  // he stands on the floor
  ASSERT_EQ(group.SpawnAttack(wanted), officer->player);
  auto apart = [&] { return (officer->player->GetPosition() - wanted->GetPosition()).Magnitude(); };
  const float start = apart();
  EXPECT_GT(start, 40);
  // The server loop answers searches each frame; here every half second.
  // Up to where he fights (no weapon here: a few metres off).
  for (int i = 0; i < 60 && apart() > 7; ++i) {
    manager->pathFinder.Update();
    Advance(0.5);
  }
  EXPECT_LT(apart(), 7) << "stopped " << apart() << " m away";
  EXPECT_EQ(StateOf(officer), static_cast<int>(StateIndex::Attack));
  EXPECT_EQ(officer->targetPlayer.Get(), wanted);
  EXPECT_EQ(DestroySelfCount(), 0);
}

// A computer-controlled character wears one name of each of its
// template's wearable options, each chosen at random.
TEST_F(Npc, AComputerCharacterWearsOneRandomNameOfEachWearableOption) {
  RegisterItemClasses();
  for (const char* t : {
           R"({"name": "HatA", "sh": {"class": "ShWearable", "properties": {"type": 0}}})",
           R"({"name": "HatB", "sh": {"class": "ShWearable", "properties": {"type": 0}}})",
           R"({"name": "Vest", "sh": {"class": "ShWearable", "properties": {"type": 2}}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  const std::int32_t hatA = Util::GetPrefabIndex("HatA"), hatB = Util::GetPrefabIndex("HatB");
  std::set<std::int32_t> hats;
  for (int i = 0; i < 40 && hats.size() < 2; ++i) {
    auto* p = Make<ShPlayer, SvPlayer>("Citizen", Exterior(), {0, 0, 0});
    p->isHuman = false;
    p->characterType = CharacterType::Human;
    p->wearableOptions = {{{"HatA", "HatB"}}, {{}}, {{"Vest"}}};
    static_cast<SvPlayer*>(p->svEntity)->stop = true;
    p->PreInitialize(EntityCollections::NewID(manager->freeIDs), shm, manager);
    p->Initialize();
    const ShWearable* hat = p->curWearables[0].Get();
    const ShWearable* vest = p->curWearables[2].Get();
    ASSERT_NE(hat, nullptr);
    ASSERT_NE(vest, nullptr);
    EXPECT_EQ(vest->index, Util::GetPrefabIndex("Vest"));
    EXPECT_TRUE(hat->index == hatA || hat->index == hatB);
    hats.insert(hat->index);
  }
  EXPECT_EQ(hats.size(), 2u) << "one hat in forty characters";
}

// A computer buyer answers a trade only while it roams, in its real Wander
// or Waypoint state; the trade holds it still, and once carried out its
// job sends it back to its waypoints.
TEST_F(Npc, ABuyerTradesOnlyWhileItWandersOrWalksItsWaypointsAndWalksOnAfter) {
  RegisterItemClasses();
  for (const char* t : {
           R"({"name": "Money", "sh": {"class": "ShItem", "properties": {"value": 1}}})",
           R"({"name": "Apple", "sh": {"class": "ShConsumable", "properties": {"value": 100}},
               "sv": {"class": "SvConsumable"}})",
       })
    sm->AddToCollections(Template::ParseText(t, "test"));
  shm->money = sm->GetEntity("Money");
  const std::int32_t kMoney = Util::GetPrefabIndex("Money");
  const std::int32_t kApple = Util::GetPrefabIndex("Apple");
  Point({0, 0, 12});
  Refresh();
  SvPlayer* npc = Bot({0, 0, 0});
  npc->stop = false;
  npc->randomSpawn = true;
  npc->InitializeJob(
      std::make_shared<JobInfo>(JobType::Of<PlainJob>(), "Buyer", "", CharacterType::All, 0,
                                GroupIndex::Citizen, 0, ColorStruct{}, 1.0f, 0,
                                std::vector<Transports>{}, std::vector<Upgrades>{}),
      0);
  npc->buyerType = &BuiltInBuyerTypes()[2];  // food or drugs
  npc->player->TransferItem(DeltaInv::AddToMe, kMoney, 250, false);
  ShPlayer* ada = Walker({1, 0, 0});
  ada->username = "ada";
  ada->TransferItem(DeltaInv::AddToMe, kApple, 2, false);
  auto* seller = static_cast<SvPlayer*>(ada->svEntity);

  struct Case {
    StateIndex state;
    bool trades;
  } cases[] = {
      {StateIndex::Stop, false},
      {StateIndex::Freeze, false},
      {StateIndex::Wander, true},
      {StateIndex::Waypoint, true},
  };
  for (const Case& c : cases) {
    const auto name = std::to_string(static_cast<int>(c.state));
    ASSERT_TRUE(npc->SetState(static_cast<int>(c.state))) << name;
    Advance(0.1);
    ASSERT_EQ(StateOf(npc), static_cast<int>(c.state)) << name;
    EXPECT_EQ(npc->IsBusy(), !c.trades) << name;
    seller->SvTradeRequest(npc->player->ID);
    EXPECT_EQ(seller->TradePartner() == npc->player, c.trades) << name;
    if (!c.trades) continue;
    EXPECT_EQ(StateOf(npc), static_cast<int>(StateIndex::Null)) << name;
    EXPECT_TRUE(npc->IsBusy());
    Advance(0.5);
    EXPECT_EQ(StateOf(npc), static_cast<int>(StateIndex::Null)) << name;  // held for the trade
    seller->SvStopInventory(false);
    EXPECT_EQ(seller->TradePartner(), nullptr) << name;
  }

  // Carried out: an apple for its price, then back to the waypoints.
  ASSERT_TRUE(npc->SetState(static_cast<int>(StateIndex::Wander)));
  seller->SvTradeRequest(npc->player->ID);
  ASSERT_EQ(seller->TradePartner(), npc->player);
  seller->SvTransferTrade(DeltaInv::MeToTrade, kApple, 1);
  const std::int32_t offer = npc->player->TradeMoneyCount();
  EXPECT_GT(offer, 0);
  seller->SvFinalizeTrade();
  EXPECT_EQ(ada->MyItemCount(kMoney), offer);
  EXPECT_EQ(npc->player->MyItemCount(kApple), 1);
  EXPECT_EQ(StateOf(npc), static_cast<int>(StateIndex::Waypoint));
  EXPECT_FALSE(npc->IsBusy());
  for (int i = 0; i < 8; ++i) {
    manager->pathFinder.Update();
    Advance(0.25);
  }
  EXPECT_GT(npc->player->GetPosition().z, 1);  // walking to the waypoint ahead
  EXPECT_EQ(DestroySelfCount(), 0);
}

}  // namespace
}  // namespace qw
