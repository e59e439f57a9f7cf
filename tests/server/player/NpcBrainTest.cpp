// The brain of computer-controlled players on a headless server scene with
// a real physics world and game time on a simulated clock: the order of
// the fallback rules, the restore that must not recurse, leaders and
// followers, the target tests with the police rule and the follower moved
// along, the stop pose; the aim (ballistic solutions for still and moving
// targets), turning, the trigger rule and the best weapon.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShGun.h"
#include "foundation/DeltaInv.h"
#include "server/player/State.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/JobInfo.h"
#include "tests/support/EntityFakes.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Quaternion;
using engine::Vector3;
using SI = StateIndex;

// Adds nothing to Job, so whatever a job decides in these tests is the behaviour of the base
// class.
class PlainJob : public Job {};

// The two jobs built here differ only in name and group, so any difference between an officer and
// a citizen comes from those. The test relies on the group when it checks the police rule.
std::shared_ptr<JobInfo> MakeJob(const char* name, GroupIndex group) {
  return std::make_shared<JobInfo>(JobType::Of<PlainJob>(), name, name, CharacterType::All, 0,
                                   group, 0, ColorStruct{1, 1, 1}, 1.0f, 0,
                                   std::vector<Transports>{}, std::vector<Upgrades>{});
}

// These are computed at static initialisation, before SetUp has parsed a single template, so an
// index has to follow from the name alone. The strings must match the template names in SetUp
// exactly.
const std::int32_t kGun = Util::GetPrefabIndex("Gun");
const std::int32_t kRounds = Util::GetPrefabIndex("Rounds");
const std::int32_t kBaton = Util::GetPrefabIndex("Baton");
const std::int32_t kSword = Util::GetPrefabIndex("Sword");
const std::int32_t kCuffs = Util::GetPrefabIndex("Handcuffs");

// Fixture for one character and the people around it. gtest builds a new fixture object for each
// test, so the jobs, scene and item collections do not carry over from one test to the next.
class Brain : public test::ServerWorldFixture {
 protected:
  std::shared_ptr<JobInfo> citizen = MakeJob("Citizen", GroupIndex::Citizen);
  std::shared_ptr<JobInfo> police = MakeJob("Police", GroupIndex::LawEnforcement);

  // The base SetUp comes first because it provides sm, shm and the scene used below. The item
  // classes are registered before the templates are parsed, since the templates name their classes
  // by string.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // The numbers here are what later tests count on: the gun's clip of 10 and range of 150, and a
    // baton (2 x 50) that ties with the sword (4 x 25). Hands and Cuffed set needItem to false, so
    // they can be equipped without being in the inventory.
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false,
                 "range": 2, "damage": 5}}, "sv": {"class": "SvWeapon"}})",
             R"({"name": "Cuffed", "sh": {"class": "ShRestrained", "properties":
                 {"needItem": false, "restraint": "Cuffs"}}, "sv": {"class": "SvRestrained"}})",
             R"({"name": "Cuffs", "sh": {"class": "ShItem"}})",
             R"({"name": "Handcuffs", "sh": {"class": "ShRestraint", "properties":
                 {"restrained": "Cuffed", "ammoItem": "Handcuffs", "range": 1}},
                 "sv": {"class": "SvRestraint"}})",
             R"({"name": "Rounds", "sh": {"class": "ShItem"}})",
             R"({"name": "Gun", "sh": {"class": "ShGun", "properties": {"ammoItem": "Rounds",
                 "clipSize": 10, "recoil": 1, "damage": 20, "range": 150}},
                 "sv": {"class": "SvGun"}})",
             R"({"name": "Baton", "sh": {"class": "ShWeapon", "properties": {"range": 2,
                 "damage": 50}}, "sv": {"class": "SvWeapon"}})",
             R"({"name": "Sword", "sh": {"class": "ShWeapon", "properties": {"range": 4,
                 "damage": 25}}, "sv": {"class": "SvWeapon"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // Must follow the loop above, which puts the Hands entity into the collections.
    shm->hands = sm->GetEntity("Hands");
    // The box is 1 m thick and centred at -0.5, so its top lies at y = 0, the height at which the
    // tests place their characters. It reaches 200 m from the centre on each side.
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  }

  // Builds a character but does not register it: Npc and Person call Add afterwards, once the
  // fields that must be known at spawn are set. The capsule is 1.8 m high with its centre at 0.9,
  // so the feet are at the given position. Rotation is frozen so that physics cannot tip the body
  // over, and rotationTPath must match the name of the child created here.
  ShPlayer* Body(bool human, Vector3 at) {
    auto* p = Make<ShPlayer, SvPlayer>("Player", Exterior(), at);
    auto* capsule = p->gameObject()->AddComponent<engine::CapsuleCollider>();
    capsule->height = 1.8f;
    capsule->radius = 0.4f;
    capsule->center = {0, 0.9f, 0};
    p->gameObject()->AddComponent<engine::Rigidbody>()->SetFreezeRotation(true);
    scene.CreateObject("RotationT", p->MainT())->transform()->SetLocalPosition({0, 1.6f, 0});
    p->rotationTPath = "RotationT";
    p->isHuman = human;
    p->characterType = CharacterType::Human;
    return p;
  }
  // Spawns a computer-controlled character that is ready to be tested. The job is given after Add,
  // and a null job means the citizen one. The tests then set fields or states on the returned
  // object directly.
  SvPlayer* Npc(Vector3 at = {}, const std::shared_ptr<JobInfo>& job = nullptr) {
    ShPlayer* p = Body(false, at);
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    Add(p);
    sv->holdPackets = false;
    sv->InitializeJob(job ? job : citizen, 0);
    return sv;
  }
  // Spawns a human player, with name and connection set before Add so that they are there when it
  // is registered. Peer 1 becomes "human1".
  SvPlayer* Person(Vector3 at, engine::PeerId peer) {
    ShPlayer* p = Body(true, at);
    p->username = "human" + std::to_string(peer);
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    sv->connection = peer;
    Add(p);
    sv->holdPackets = false;
    sv->InitializeJob(citizen, 0);
    return sv;
  }
  static SI State(const SvPlayer* sv) { return static_cast<SI>(sv->CurrentState()); }
  const ShEquipable* Proto(std::int32_t index) const { return sm->GetEntity<ShEquipable>(index); }
  static void Hold(ShPlayer* p, std::int32_t item, int count = 1) {
    p->TransferItem(DeltaInv::AddToMe, item, count, false);
  }
};

// ---- the fallback rules -------------------------------------------------------------------------

TEST_F(Brain, TheFallbackTakesTheFirstRuleThatHolds) {
  SvPlayer* other = Person({3, 0, 0}, 1);
  // Each row arranges what its own rule needs on a new character, then names the state that the
  // fallback should pick.
  struct Case {
    const char* what;
    std::function<void(SvPlayer&)> arrange;
    SI expected;
  } cases[] = {
      {"knocked out", [](SvPlayer& s) { s.player->SetStance(StanceIndex::KnockedOut); }, SI::Null},
      {"restrained",
       [](SvPlayer& s) { s.player->SetEquipable(Util::GetPrefabIndex("Cuffed"), true); },
       SI::Restrained},
      {"a leader", [&](SvPlayer& s) { s.leader = other->player; }, SI::Follow},
      {"a hunter in its spawn frame",
       [&](SvPlayer& s) {
         // The prey alone does not lead to an attack: preFrame must be true as well. With it false
         // the prey is forgotten, as the next test shows.
         s.targetPlayer = other->player;
         s.preFrame = true;
       },
       SI::Attack},
      {"after surrendering", [](SvPlayer& s) { s.SetState(static_cast<int>(SI::Freeze)); },
       SI::Flee},
      {"after surrendering, told to stop",
       [](SvPlayer& s) {
         // Freeze has to be the current state when ResetAI runs, because the fallback looks at the
         // state being left to choose Flee. With stop set as well, Stop wins over Flee.
         s.SetState(static_cast<int>(SI::Freeze));
         s.stop = true;
       },
       SI::Stop},
      {"a character of the street", [](SvPlayer&) {}, SI::Waypoint},
  };
  for (const Case& c : cases) {
    SvPlayer* npc = Npc({0, 0, 0});
    c.arrange(*npc);
    // Cleared after the arrangement, because the restrained case equips an item itself and only
    // what ResetAI raises should count.
    events.events.clear();
    npc->ResetAI();
    EXPECT_EQ(State(npc), c.expected) << c.what;
    // The rules before the hands stop short of asking for them.
    const bool early = c.expected == SI::Null || c.expected == SI::Restrained;
    EXPECT_EQ(events.Of(GameSourceEvent::PlayerSetEquipable).empty(), early) << c.what;
  }
}

// Same setup as the hunter above but with preFrame false. The state is set to Null beforehand, so
// finding Null at the end shows that ResetAI asked for the respawn and chose no state of its own.
TEST_F(Brain, AHunterAfterItsSpawnFrameForgetsItsPreyAndAsksToRespawn) {
  SvPlayer* prey = Person({3, 0, 0}, 1);
  SvPlayer* npc = Npc();
  npc->SetState(static_cast<int>(SI::Null));
  npc->targetPlayer = prey->player;
  npc->preFrame = false;
  events.events.clear();
  npc->ResetAI();
  EXPECT_EQ(npc->targetPlayer.Get(), nullptr);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerRespawn).size(), 1u);
  EXPECT_EQ(State(npc), SI::Null);  // nothing else this time
}

// The character spawned in the exterior, which is therefore its original parent. Moving it to the
// apartment makes the fallback restore it first, and only then does its job pick Waypoint.
TEST_F(Brain, ACharacterAwayFromItsPlaceIsPutBackOnceThenTheJobChooses) {
  SvPlayer* npc = Npc({5, 0, 5});
  npc->player->SetParent(Apartment());
  core->host.sent.clear();
  npc->ResetAI();
  EXPECT_EQ(npc->player->GetParent(), Exterior());
  EXPECT_EQ(npc->player->GetPosition(), (Vector3{5, 0, 5}));
  EXPECT_EQ(State(npc), SI::Waypoint);
}

TEST_F(Brain, ARestoreThatCannotReachTheOriginalParentDoesNotRecurse) {
  // An original parent that is no place: the restore lands in the place
  // of its sibling index (the exterior), which still differs from it.
  SvPlayer* npc = Npc({1, 0, 1});
  // A plain object inside the apartment, not a place itself, so no restore can make the
  // character's parent equal to it. Without a guard, restore and fallback would call each other
  // until the stack ran out.
  engine::GameObject* shelf = scene.CreateObject("Shelf", Apartment());
  npc->originalParent = shelf->transform();
  npc->player->SetParent(Exterior());
  events.events.clear();
  npc->ResetAI();  // returns: the nested fallback skipped the restore
  EXPECT_EQ(State(npc), SI::Waypoint);
}

TEST_F(Brain, ACharacterToldToStopWhoseOriginCannotBeReachedStandsInsteadOfRecursing) {
  // The Stop state restores on its own; that restore runs the fallback,
  // which chooses Stop again.
  struct Case {
    const char* what;
    bool destroyParent;
  } cases[] = {{"an original parent that is no place", false},
               {"an original parent that is gone", true}};
  for (const Case& c : cases) {
    SvPlayer* npc = Npc({1, 0, 1});
    npc->stop = true;
    engine::GameObject* shelf = scene.CreateObject("Shelf", Apartment());
    npc->originalParent = shelf->transform();
    // In the second case the parent is destroyed while the character still refers to it. The
    // reference then reads as null, which the assertion confirms before the restore is tried.
    if (c.destroyParent) {
      scene.DestroyImmediate(shelf);
      ASSERT_EQ(npc->originalParent.Get(), nullptr) << c.what;
    }
    npc->player->SetParent(Exterior());
    npc->ResetAI();
    EXPECT_EQ(State(npc), SI::Stop) << c.what;
    // Half a second in five ticks gives the Stop state several updates, in each of which it could
    // try the restore again.
    for (int i = 0; i < 5; ++i) Advance(0.1);  // standing, not restoring every frame
    EXPECT_EQ(State(npc), SI::Stop) << c.what;
  }
}

// A viewer holds the surrender past its eight seconds: after 10 s of being searched it is still
// Freeze. Once the viewer is gone the time has already run out, so two ticks are enough to reach
// Flee. Fleeing is then checked at about 9.5 s, where it still lasts, and at about 10.5 s, where
// it is over.
TEST_F(Brain, ASurrenderLastsEightSecondsUnwatchedThenTenOfFleeingThenTheJobsChoice) {
  SvPlayer* npc = Npc();
  SvPlayer* looker = Person({1, 0, 0}, 1);
  ASSERT_TRUE(npc->SetState(static_cast<int>(SI::Freeze)));
  npc->player->viewers.Add(looker->player);    // someone searches it
  for (int i = 0; i < 100; ++i) Advance(0.1);  // 10 s
  EXPECT_EQ(State(npc), SI::Freeze);
  npc->player->viewers.Remove(looker->player);
  Advance(0.1);
  Advance(0.1);
  EXPECT_EQ(State(npc), SI::Flee);
  for (int i = 0; i < 95; ++i) Advance(0.1);
  EXPECT_EQ(State(npc), SI::Flee);
  for (int i = 0; i < 10; ++i) Advance(0.1);
  EXPECT_EQ(State(npc), SI::Waypoint);
}

// ---- leaders and targets
// ---------------------------------------------------------------------------

TEST_F(Brain, AFollowerToldToAttackItsLeaderDropsTheLinkFirst) {
  SvPlayer* leader = Person({2, 0, 0}, 1);
  SvPlayer* npc = Npc();
  // Following links both ends, leader on the follower and follower on the leader. The attack has
  // to clear both, or the leader would still count a character that is now hunting him.
  ASSERT_TRUE(npc->SetFollowState(leader->player));
  EXPECT_EQ(leader->follower.Get(), npc->player);
  EXPECT_TRUE(npc->IsFollower(leader->player));
  EXPECT_TRUE(npc->SetAttackState(leader->player));
  EXPECT_EQ(npc->leader.Get(), nullptr);
  EXPECT_EQ(leader->follower.Get(), nullptr);
  EXPECT_EQ(State(npc), SI::Attack);
  EXPECT_EQ(npc->targetEntity.Get(), leader->player);
}

// IsTargetValid is more than a query: when the police rule fails it also clears targetEntity. That
// is why the target is checked for null right after the call, and why the officer needs a new
// state before he can be tested again.
TEST_F(Brain, APoliceChaserDropsAPlayerNoLongerWantedUnlessItFollowsHim) {
  SvPlayer* suspect = Person({4, 0, 0}, 1);
  SvPlayer* officer = Npc({}, police);
  suspect->player->wantedLevel = 2;
  ASSERT_TRUE(officer->SetAttackState(suspect->player));
  EXPECT_TRUE(officer->IsTargetValid());
  suspect->player->wantedLevel = 0;
  EXPECT_EQ(officer->JobGroupIndex(), static_cast<int>(GroupIndex::LawEnforcement));
  EXPECT_FALSE(officer->IsTargetValid());
  EXPECT_EQ(officer->targetEntity.Get(), nullptr);  // dropped at the test

  // The suspect is still at wanted level 0 here, so only the follow link keeps him a valid target.
  ASSERT_TRUE(officer->SetFollowState(suspect->player));
  EXPECT_TRUE(officer->IsTargetValid());
  // A citizen chaser has no such rule; a target out of sight range is lost.
  SvPlayer* citizenNpc = Npc({1, 0, 0});
  // Setting the target directly, without an attack state, tests the target rules alone. The
  // suspect is unwanted, which does not matter to a citizen, and the move to x = 360 then puts him
  // 359 m away.
  citizenNpc->targetEntity = suspect->player;
  EXPECT_TRUE(citizenNpc->IsTargetValid());
  suspect->player->SetPosition({360, 0, 0});
  EXPECT_FALSE(citizenNpc->IsTargetValid());
}

// The move happens inside IsTargetValid: a follower whose leader is in another place is put under
// the leader's parent and at his exact position, and the target then counts as valid. A character
// with the same target but no leader gets false and stays where it is.
TEST_F(Brain, AFollowerIsMovedToItsLeaderInAnotherPlace) {
  SvPlayer* leader = Person({2, 0, 0}, 1);
  SvPlayer* npc = Npc();
  ASSERT_TRUE(npc->SetFollowState(leader->player));
  leader->player->SetParent(Apartment());
  leader->player->SetPosition({2, 0, 7});
  EXPECT_TRUE(npc->IsTargetValid());
  EXPECT_EQ(npc->player->GetParent(), Apartment());
  EXPECT_EQ(npc->player->GetPosition(), (Vector3{2, 0, 7}));
  // Not following: another place is out of reach.
  SvPlayer* other = Npc({1, 0, 0});
  other->targetEntity = leader->player;
  EXPECT_FALSE(other->IsTargetValid());
  EXPECT_EQ(other->player->GetParent(), Exterior());
}

// SetGoToState stores the location even without a leader, but until one is set the stop position
// remains the spawn point (1, 0, 1). Setting the leader makes the stored place count at once: the
// character is then about 11.3 m from (9, 0, 9) and off its origin, while 1 m away it is not.
TEST_F(Brain, APointedLocationCountsOnlyWhileALeaderIsSet) {
  SvPlayer* leader = Person({2, 0, 0}, 1);
  SvPlayer* npc = Npc({1, 0, 1});
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  npc->SetGoToState({9, 0, 9}, turned, Exterior());
  EXPECT_EQ(State(npc), SI::Stop);
  EXPECT_FALSE(npc->HasPointedLocation());
  EXPECT_EQ(npc->StopPosition(), (Vector3{1, 0, 1}));
  npc->leader = leader->player;
  EXPECT_TRUE(npc->HasPointedLocation());
  EXPECT_EQ(npc->StopPosition(), (Vector3{9, 0, 9}));
  EXPECT_EQ(npc->StopRotation(), turned);
  EXPECT_TRUE(npc->IsOffOrigin());
  npc->player->SetPosition({9, 0, 10});  // within 1.5 m
  EXPECT_FALSE(npc->IsOffOrigin());
}

TEST_F(Brain, NearAndMovedTargets) {
  SvPlayer* npc = Npc();
  SvPlayer* target = Person({4, 0, 0}, 1);
  npc->targetEntity = target->player;
  EXPECT_TRUE(npc->TargetNear());  // within 5 m
  target->player->SetPosition({30, 0, 0});
  EXPECT_FALSE(npc->TargetNear());
  // Remembers where the target is now, and TargetMoved compares against that. For this target, 30
  // m off, the limit lies between 11.9 and 12.1 m of movement.
  npc->ResetTargetPosition();
  target->player->SetPosition({30, 0, 11.9f});
  EXPECT_FALSE(npc->TargetMoved());
  target->player->SetPosition({30, 0, 12.1f});
  EXPECT_TRUE(npc->TargetMoved());
}

TEST_F(Brain, TheFollowerRequestOnlyRaisesItsEventForAnActivePlayer) {
  SvPlayer* asker = Person({}, 1);
  SvPlayer* npc = Npc({2, 0, 0});
  events.events.clear();
  asker->SvFollower(npc->player->ID);
  // No player has this ID, so the request must be dropped without an event, which leaves exactly
  // one in the list.
  asker->SvFollower(9999);
  const auto raised = events.Of(GameSourceEvent::PlayerFollower);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].args, (std::vector<std::string>{"#" + std::to_string(asker->player->ID),
                                                      "#" + std::to_string(npc->player->ID)}));
  EXPECT_EQ(npc->leader.Get(), nullptr);  // linking is the plugins' rule
}

// ---- aiming ------------------------------------------------------------------------------------

// Where a projectile launched from the origin with that velocity is after
// t seconds under gravity g.
Vector3 Flight(Vector3 velocity, float g, float t) {
  // g is the signed y component of gravity, negative when pointing down, so the term is added.
  // With g = -9.81 a flight of 1 s drops about 4.9 m.
  return velocity * t + Vector3{0, 0.5f * g * t * t, 0};
}

TEST_F(Brain, AStillTargetGetsTheLowLaunchThatMeetsIt) {
  SvPlayer* npc = Npc();
  const Vector3 from = npc->player->GetOrigin();
  const float g = npc->Gravity().y;
  // A row with solved false expects AimVector to return false, and its aim is not examined. At 40
  // m/s the level reach is about 163 m, so 60 m can be met and 300 m cannot.
  struct Case {
    Vector3 offset;
    float speed;
    bool solved;
    bool straight;  // the plain offset, no gravity correction
  } cases[] = {
      {{60, 0, 0}, 40, true, false},   {{40, 10, 30}, 50, true, false},
      {{10, 0, 0}, 40, true, true},     // 0.25 s of flight
      {{300, 0, 0}, 40, false, false},  // beyond the reach of the speed
      {{5, 0, 0}, 1, false, false},     // no projectile speed to speak of
  };
  for (const Case& c : cases) {
    const Vector3 target = from + c.offset;
    ASSERT_EQ(npc->AimVector(target, c.speed), c.solved) << c.offset.x;
    if (!c.solved) continue;
    // A short flight is aimed with the bare offset, so the aim has the length of the distance (10
    // here) and not of the speed (40). Code using it may rely on its direction only.
    if (c.straight) {
      EXPECT_EQ(npc->aim, c.offset);
      continue;
    }
    EXPECT_NEAR(npc->aim.Magnitude(), c.speed, 1e-3f);
    const Vector3 flat{c.offset.x, 0, c.offset.z};
    // Horizontal speed stays constant in flight, so flat distance over flat speed gives the moment
    // the projectile is above or at the target. The position at that moment must match in height
    // too.
    const float t = flat.Magnitude() / Vector3{npc->aim.x, 0, npc->aim.z}.Magnitude();
    const Vector3 at = Flight(npc->aim, g, t);
    EXPECT_NEAR((at - c.offset).Magnitude(), 0, 0.05f) << c.offset.x;
    // Two launch angles usually reach the same point, one on each side of about 45 degrees, whose
    // sine is 0.7071. For 60 m at 40 m/s they are about 11 and 79 degrees, and the flat one is
    // wanted.
    EXPECT_LT(npc->aim.y, npc->aim.Magnitude() * 0.7072f);  // the low angle
  }
}

// The limits noted in the table are those of a 45 degree launch, where height = x - x * x / 40.8.
// For a target 30 m below this gives x = 60.9, and for one 10 m above x = 23.2, so 20 m is in
// range there and 45 m is not.
TEST_F(Brain, ABallisticRangeGrowsDownhillAndShrinksUphill) {
  SvPlayer* npc = Npc();
  const Vector3 from = npc->player->GetOrigin();
  // At 20 m/s the level range is about 40.8 m.
  struct Case {
    Vector3 offset;
    bool inRange;
  } cases[] = {
      {{40, 0, 0}, true},   {{42, 0, 0}, false}, {{50, -30, 0}, true},  // 30 m below: about 60.9 m
      {{45, 10, 0}, false},                                             // 10 m above: about 23.2 m
      {{20, 10, 0}, true},
  };
  for (const Case& c : cases) {
    Vector3 flat;
    float flatMag = 0;
    EXPECT_EQ(npc->InBallisticRange(from + c.offset, 20, flat, flatMag), c.inRange)
        << c.offset.x << ", " << c.offset.y;
    // flatMag is the horizontal distance alone. The offsets have no z part, so it equals x
    // whatever the height.
    EXPECT_FLOAT_EQ(flatMag, c.offset.x);
  }
}

TEST_F(Brain, AMovingTargetIsMetWhereItWillBe) {
  SvPlayer* npc = Npc();
  SvPlayer* runner = Person({50, 0, 0}, 1);
  auto* body = runner->player->GetComponent<engine::Rigidbody>();
  body->SetVelocity({0, 0, 8});
  npc->targetEntity = runner->player;
  // Makes sure the speed given to the rigidbody is what the player reports, since the aim would
  // otherwise be tested against a still target.
  ASSERT_GE(runner->player->Velocity().SqrMagnitude(), 1);
  const Vector3 offset = runner->player->GetOrigin() - npc->player->GetOrigin();
  ASSERT_TRUE(npc->AimVector(runner->player->GetOrigin(), 60));
  EXPECT_NEAR(npc->aim.Magnitude(), 60, 0.01f);
  // Some time t puts projectile and target at the same point.
  const float g = npc->Gravity().y;
  // Searches for the meeting by brute force instead of repeating the solver's algebra. The gap
  // closes at roughly 60 m/s, or 6 cm per 1 ms step, so the best sample lies within about 3 cm of
  // a true hit and the 5 cm limit holds.
  float best = 1e9f;
  for (float t = 0.01f; t < 5; t += 0.001f) {
    const Vector3 gap = Flight(npc->aim, g, t) - (offset + runner->player->Velocity() * t);
    best = std::min(best, gap.Magnitude());
  }
  EXPECT_LT(best, 0.05f);
  // Too slow to ever catch it: no root above zero.
  body->SetVelocity({0, 0, 80});
  EXPECT_FALSE(npc->AimVector(runner->player->GetOrigin(), 30));
}

// False from AimSmart does not mean that nothing was done: the aim is still set to the plain
// offset and aimTime to the current frame, which FireLogic needs to accept the aim.
TEST_F(Brain, AHitscanWeaponAimsStraightAtTheTarget) {
  SvPlayer* npc = Npc();
  SvPlayer* target = Person({20, 0, 0}, 1);
  npc->targetEntity = target->player;
  EXPECT_FALSE(npc->AimSmart());  // the hands fire no projectile
  EXPECT_EQ(npc->aim, target->player->GetOrigin() - npc->player->GetOrigin());
  EXPECT_EQ(npc->aimTime, engine::Time::Get().frameCount());
}

TEST_F(Brain, TurningIsAtMostEighteenDegreesACall) {
  SvPlayer* npc = Npc();
  npc->player->SetRotation(Quaternion::Identity());
  const Quaternion goal = Quaternion::Euler(0, 90, 0);
  int calls = 0;
  // 90 degrees at 18 a call takes five calls. The cap of ten ends the loop if the turning stalls,
  // so the test fails instead of hanging.
  while (Quaternion::Angle(npc->player->GetRotation(), goal) > 0.01f && calls < 10) {
    npc->LookAt(goal);
    ++calls;
  }
  EXPECT_EQ(calls, 5);
  // Down, it does not turn at all.
  npc->player->SetStance(StanceIndex::KnockedOut);
  // The goal is 90 degrees away from where it faces, so any turning at all would show in the angle
  // below.
  npc->LookAt(Quaternion::Identity());
  EXPECT_LT(Quaternion::Angle(npc->player->GetRotation(), goal), 0.01f);
}

// Adds an armed character and a target to the world above. Each Arrange replaces the three
// pointers with new objects, while the earlier characters stay in the scene.
class Firing : public Brain {
 protected:
  // A character holding the gun with rounds, aimed at a target d metres
  // ahead at a time when its burst noise lets it fire.
  void Arrange(float d) {
    npc = Npc();
    target = Person({0, 0, d}, 1);
    Hold(npc->player, kRounds, 30);
    Hold(npc->player, kGun);
    ASSERT_TRUE(npc->player->SetEquipable(kGun, true));
    gun = dynamic_cast<ShGun*>(npc->player->curEquipable.Get());
    ASSERT_NE(gun, nullptr);
    npc->targetEntity = target->player;
    // The wait must come before the clock is set by hand below, because that loop starts the game
    // time again from 0.
    Advance(2);  // the equip delay
    // The trigger also depends on a noise value that varies with game time. This steps the clock
    // by 0.1 s until the value is under the burst threshold, so that a refused shot can be blamed
    // on the rule being tested. It gives up at 100 s.
    for (sm->time = 0; npc->player->Perlin(0.5f) >= SvPlayer::kBurstThreshold; sm->time += 0.1)
      ASSERT_LT(sm->time, 100);
  }
  // Aims off the weapon's forward axis by degrees and pulls the trigger.
  bool FireAt(float degrees, float recoil) {
    // The recoil is set by hand and the wait after the previous shot removed, leaving distance,
    // angle and recoil to decide.
    gun->curRecoil = recoil;
    gun->nextFire = 0;
    // The angle is measured from where the weapon points, not from the target, which only supplies
    // the distance.
    npc->aim =
        Quaternion::Euler(0, degrees, 0) * npc->player->GetMount()->WeaponTransform()->forward();
    npc->aimTime = engine::Time::Get().frameCount();
    // FireLogic is judged by its effect: a shot is a round missing from the clip. The clip must
    // therefore hold rounds beforehand.
    const int clip = gun->currentClip;
    npc->FireLogic();
    return gun->currentClip < clip;
  }
  SvPlayer* npc = nullptr;
  SvPlayer* target = nullptr;
  ShGun* gun = nullptr;
};

TEST_F(Firing, TheAngleAndRecoilLimitsNarrowWithDistance) {
  // The rows bracket one limit at a time and keep the other value inside its own. At 4 m the angle
  // limit lies between 149 and 151 degrees and the recoil limit between 1.99 and 2.01. At 100 m
  // they lie between 5.9 and 6.1 degrees and between 1.03 and 1.05.
  struct Case {
    float d, angle, recoil;
    bool fires;
  } cases[] = {
      {4, 149, 1.99f, true}, {4, 151, 1, false},     {4, 10, 2.01f, false}, {100, 5.9f, 1, true},
      {100, 6.1f, 1, false}, {100, 1, 1.05f, false}, {100, 1, 1.03f, true},
  };
  for (const Case& c : cases) {
    Arrange(c.d);
    EXPECT_EQ(FireAt(c.angle, c.recoil), c.fires)
        << c.d << " m, " << c.angle << " deg, recoil " << c.recoil;
  }
}

TEST_F(Firing, NoShotWithoutAFreshAimOrOutOfRangeAndAnEmptyClipReloads) {
  Arrange(20);
  // An aim one frame old is already stale. nextFire is cleared as well, so that the old aim is the
  // only thing holding the shot back.
  npc->aimTime = engine::Time::Get().frameCount() - 1;
  gun->nextFire = 0;
  npc->FireLogic();
  EXPECT_EQ(gun->currentClip, 10);  // aimed in an earlier frame
  Arrange(160);                     // beyond the range of 150
  EXPECT_FALSE(FireAt(0, 1));
  // The target is still 160 m away, so this also shows that an empty clip is reloaded even when no
  // shot could be fired. The spare rounds from Arrange are what it reloads from.
  gun->currentClip = 0;
  npc->aimTime = engine::Time::Get().frameCount();
  npc->FireLogic();
  EXPECT_TRUE(gun->reloading);
}

// Items are added one by one and the choice is checked after each step, so the order of the Hold
// calls matters. With nothing held the answer is the hands, not null.
TEST_F(Brain, TheBestWeaponWeighsRangeDamageAndBurstAndSparesTheLightlyWanted) {
  SvPlayer* npc = Npc({}, police);
  EXPECT_EQ(npc->GetBestWeapon(), Proto(npc->player->HandsIndex()));
  Hold(npc->player, kSword);  // 4 x 25 = 100, as much as the baton
  Hold(npc->player, kBaton);  // 2 x 50
  // Range times damage is 100 for both, and the tie goes to the lower prefab index. That index
  // comes from the name, so the test works out the winner instead of naming it.
  EXPECT_EQ(npc->GetBestWeapon(), Proto(kBaton < kSword ? kBaton : kSword));
  Hold(npc->player, kGun);  // no rounds: not a choice
  EXPECT_NE(npc->GetBestWeapon(), Proto(kGun));
  Hold(npc->player, kRounds, 5);
  EXPECT_EQ(npc->GetBestWeapon(), Proto(kGun));

  SvPlayer* suspect = Person({3, 0, 0}, 1);
  npc->targetEntity = suspect->player;
  // The cuffs are added last, beside a loaded gun that would win on range and damage. An officer
  // whose target has wanted level 1 still picks the cuffs, and at level 2 the gun is chosen again.
  Hold(npc->player, kCuffs);
  for (int wanted : {1, 2}) {
    suspect->player->wantedLevel = wanted;
    EXPECT_EQ(npc->GetBestWeapon(), Proto(wanted <= 1 ? kCuffs : kGun)) << wanted;
  }
}

}  // namespace
}  // namespace qw
