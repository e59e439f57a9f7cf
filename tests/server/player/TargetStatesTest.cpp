// The behaviour states that work on a target, on a headless server scene
// with a real physics world and game time on a simulated clock: the
// hold-up with its draws and its one theft, following a leader into and
// out of a car, the fighting distance per weapon reach, cover that cannot
// be found, and the probe order of the cover search.
#include <gtest/gtest.h>

#include <map>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ItemClasses.h"
#include "foundation/DeltaInv.h"
#include "foundation/UtilRandom.h"
#include "server/player/State.h"
#include "server/player/SvPlayer.h"
#include "server/player/TargetStates.h"
#include "server/plugin/JobInfo.h"
#include "tests/support/EntityFakes.h"
#include "world/SceneManager.h"
#include "world/Template.h"

namespace qw {
namespace {

using engine::Vector3;
using SI = StateIndex;

// Steps behaviour states one update at a time and checks what each update does. The fixture tests
// build bodies on a flat floor, give an NPC its target, enter a state through SetState,
// SetFollowState or SetAttackState, and then run updates by hand with Tick. Outcomes are read from
// inventories, movement input, the current state and the recorded events, which are cleared where
// earlier ones would spoil a count. The cover probes at the end are static functions and use no
// world.
class PlainJob : public Job {};

// Computed from the names before any fixture exists, so each string must match the "name" of a
// template parsed in SetUp.
const std::int32_t kCoins = Util::GetPrefabIndex("Coins");
const std::int32_t kWatch = Util::GetPrefabIndex("Watch");
const std::int32_t kGun = Util::GetPrefabIndex("Gun");
const std::int32_t kRounds = Util::GetPrefabIndex("Rounds");
const std::int32_t kGrenade = Util::GetPrefabIndex("Grenade");

class Targets : public test::ServerWorldFixture {
 protected:
  std::shared_ptr<JobInfo> citizen = std::make_shared<JobInfo>(
      JobType::Of<PlainJob>(), "Citizen", "", CharacterType::All, 0, GroupIndex::Citizen, 0,
      ColorStruct{1, 1, 1}, 1.0f, 0, std::vector<Transports>{}, std::vector<Upgrades>{});

  // The item classes are registered before the loop because the templates name their classes as
  // text. Hands and Surrender can be looked up only once the loop has added them.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false,
                 "range": 4, "damage": 5}}, "sv": {"class": "SvWeapon"}})",
             R"({"name": "Surrender", "sh": {"class": "ShEquipable", "properties":
                 {"needItem": false}}, "sv": {"class": "SvEquipable"}})",
             R"({"name": "Coins", "sh": {"class": "ShItem"}})",
             R"({"name": "Watch", "sh": {"class": "ShItem"}})",
             R"({"name": "Rounds", "sh": {"class": "ShItem"}})",
             R"({"name": "Gun", "sh": {"class": "ShGun", "properties": {"ammoItem": "Rounds",
                 "clipSize": 10, "damage": 20, "range": 100}}, "sv": {"class": "SvGun"}})",
             R"({"name": "Pin", "sh": {"class": "ShPhysical", "properties": {"spawnVelocity": 20}},
                 "sv": {"class": "SvPhysical"}})",
             R"({"name": "Grenade", "sh": {"class": "ShProjectile", "properties": {"ammoItem":
                 "Grenade", "thrownEntities": [{"thrownName": "Pin"}]}},
                 "sv": {"class": "SvProjectile"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->hands = sm->GetEntity("Hands");
    shm->surrender = sm->GetEntity("Surrender");
    engine::GameObject* floor = scene.CreateObject("Ground", Exterior());
    // A box 1 m thick centred at -0.5 has its top at y = 0, the height at which the tests place
    // bodies and cars.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
  }

  // Human bodies get a connection and a name built from the peer, such as "human1"; for an NPC the
  // peer is ignored and the name stays empty. The capsule is centred at half its height, so it
  // stands on the entity's position.
  SvPlayer* Body(bool human, Vector3 at, engine::PeerId peer = 0) {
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
    p->username = human ? "human" + std::to_string(peer) : "";
    auto* sv = static_cast<SvPlayer*>(p->svEntity);
    if (human) sv->connection = peer;
    Add(p);
    sv->holdPackets = false;
    sv->InitializeJob(citizen, 0);
    return sv;
  }
  ShMovable* Car(Vector3 at, bool solid = true) {
    ShMovable* car = Make<ShMovable, SvMovable>("Car", Exterior(), at);
    if (solid) car->gameObject()->AddComponent<engine::BoxCollider>()->size = {2, 1, 4};
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* s = scene.CreateObject("Seat" + std::to_string(i), car->MainT());
      s->transform()->SetLocalPosition({0, 0.5f, i * 1.0f});
      Seat seat;
      seat.seatPosition = "Seat" + std::to_string(i);
      car->seats.push_back(seat);
    }
    Add(car);
    Advance(0);
    return car;
  }
  // Runs one update directly and does not move the clock itself, so a test can say what each
  // single update did.
  static void Tick(SvPlayer* sv) { sv->currentState->UpdateState(); }
  static SI State(const SvPlayer* sv) { return static_cast<SI>(sv->CurrentState()); }
};

TEST_F(Targets, AHoldUpTakesAQuarterOfTheSlotsAtRandomAndIsOneTheft) {
  int hits = 0;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    SvPlayer* victim = Body(true, {2, 0, 0}, 1);
    SvPlayer* robber = Body(false, {0, 0, 0});
    victim->player->TransferItem(DeltaInv::AddToMe, kCoins, 5, false);
    victim->player->TransferItem(DeltaInv::AddToMe, kWatch, 1, false);
    robber->targetEntity = victim->player;
    ASSERT_TRUE(robber->SetState(static_cast<int>(SI::Rob)));
    events.events.clear();
    Tick(robber);  // the threat: hands up, alert, pointing
    EXPECT_EQ(events.Of(GameSourceEvent::PlayerHandsUp).size(), 1u);
    EXPECT_EQ(events.Of(GameSourceEvent::PlayerAlert).size(), 1u);
    EXPECT_TRUE(events.Of(GameSourceEvent::PlayerCrime).empty());
    // The victim gives up by equipping Surrender. Clearing switching by hand marks the change as
    // finished without spending game time.
    ASSERT_TRUE(victim->player->SetEquipable(Util::GetPrefabIndex("Surrender"), true));
    victim->player->switching = false;
    // Seeded right before the stealing update, so earlier random use cannot shift the draws and a
    // failing seed can be repeated.
    Util::SeedRandom(seed);
    Tick(robber);
    const int coins = 5 - victim->player->MyItemCount(kCoins);
    const int watch = 1 - victim->player->MyItemCount(kWatch);
    EXPECT_TRUE(coins >= 0 && coins <= 4) << coins;  // 1 up to count - 1
    EXPECT_TRUE(watch == 0 || watch == 1);           // a single unit goes whole
    EXPECT_EQ(robber->player->MyItemCount(kCoins), coins);
    EXPECT_EQ(robber->player->MyItemCount(kWatch), watch);
    hits += (coins > 0) + watch;
    // One crime is expected for each seed, whether the draws took both items, one or none.
    const auto crimes = events.Of(GameSourceEvent::PlayerCrime);
    ASSERT_EQ(crimes.size(), 1u) << seed;
    EXPECT_EQ(crimes[0].args.at(1), "b7");
    EXPECT_NE(State(robber), SI::Rob);
    EXPECT_FALSE(robber->player->pointing);
  }
  // Two slots over 24 seeds make 48 possible hits. A total strictly between 0 and 48 shows that
  // slots are neither always missed nor always taken, without pinning the rate.
  EXPECT_GT(hits, 0);
  EXPECT_LT(hits, 48);
}

TEST_F(Targets, AHoldUpGivesTheRobberOnlyWhatLeftTheVictim) {
  // A rule that, at the first removal, takes everything else the victim
  // holds: the later draws find less than they drew and are refused.
  int refusedDraws = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SvPlayer* victim = Body(true, {2, 0, 0}, 1);
    SvPlayer* robber = Body(false, {0, 0, 0});
    const std::int32_t items[] = {kCoins, kWatch, kRounds};
    for (std::int32_t item : items) victim->player->TransferItem(DeltaInv::AddToMe, item, 5, false);
    robber->targetEntity = victim->player;
    ASSERT_TRUE(robber->SetState(static_cast<int>(SI::Rob)));
    Tick(robber);
    ASSERT_TRUE(victim->player->SetEquipable(Util::GetPrefabIndex("Surrender"), true));
    victim->player->switching = false;
    std::map<std::int32_t, int> ruleTook;
    bool ruled = false;
    events.onEvent = [&](int id, EventArgs args) {
      if (ruled || id != static_cast<int>(GameSourceEvent::PlayerRemoveItem) ||
          args[0].AsObject<ShPlayer>(0) != victim->player)
        return;
      // Set before the transfers below, because each of them is a removal from the same victim and
      // could bring the handler back here.
      ruled = true;
      const std::int32_t first = args[1].AsInt();
      for (std::int32_t item : items) {
        const int n = victim->player->MyItemCount(item);
        if (item == first || n == 0) continue;
        ruleTook[item] = n;
        victim->player->TransferItem(DeltaInv::RemoveFromMe, item, n, false);
      }
    };
    Util::SeedRandom(seed);
    Tick(robber);
    // The handler holds references to locals of this iteration, so it must be gone before they are
    // destroyed.
    events.onEvent = nullptr;
    for (std::int32_t item : items) {
      // Units that left the victim other than through the rule. If the rule took 5 watches, 5 - 0
      // - 5 = 0 and the robber must hold none; if 2 coins were robbed, 5 - 3 - 0 = 2.
      const int left = 5 - victim->player->MyItemCount(item) - ruleTook[item];
      EXPECT_EQ(robber->player->MyItemCount(item), left) << seed << " item " << item;
      if (ruleTook[item] > 0 && left == 0) ++refusedDraws;
    }
  }
  EXPECT_GT(refusedDraws, 0);  // some draws met the emptied slots
}

// Entering Rob with a car as the target still succeeds; it is the first update that gives the
// state up.
TEST_F(Targets, AHoldUpOfSomethingThatIsNoPlayerEndsAtOnce) {
  SvPlayer* robber = Body(false, {0, 0, 0});
  ShMovable* car = Car({3, 0, 0});
  robber->targetEntity = car;
  ASSERT_TRUE(robber->SetState(static_cast<int>(SI::Rob)));
  Tick(robber);
  EXPECT_NE(State(robber), SI::Rob);
}

// Boarding is a request: the update raises a PlayerMount event that names the follower and the
// car, and the test then seats the NPC itself.
TEST_F(Targets, AFollowerBoardsTheLeadersCarAndLeavesItWithHim) {
  SvPlayer* leader = Body(true, {2, 0, 0}, 1);
  SvPlayer* npc = Body(false, {0, 0, 1});
  ShMovable* car = Car({1, 0, 3});
  ASSERT_TRUE(npc->SetFollowState(leader->player));
  ASSERT_EQ(State(npc), SI::Follow);
  events.events.clear();
  Tick(npc);
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerMount).empty());  // the leader walks

  leader->player->Mount(car, 0);
  Tick(npc);
  const auto asked = events.Of(GameSourceEvent::PlayerMount);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].args.at(0), "#" + std::to_string(npc->player->ID));
  EXPECT_EQ(asked[0].args.at(1), "#" + std::to_string(car->ID));
  // Seat 1, because the leader holds seat 0.
  npc->player->Mount(car, 1);  // as a plugin's handler would
  events.events.clear();
  Tick(npc);
  EXPECT_TRUE(events.Of(GameSourceEvent::PlayerDismount).empty());  // both inside
  EXPECT_EQ(State(npc), SI::Follow);

  // The leader is out while the NPC still sits in the car, and this mismatch must raise one
  // dismount request.
  leader->player->Dismount();
  Tick(npc);
  EXPECT_EQ(events.Of(GameSourceEvent::PlayerDismount).size(), 1u);
}

// A reach of 4 gives 2, while 100 would give 50 and is cut to 6. The cases then check how the gap
// to that distance becomes forward input.
TEST_F(Targets, TheFightingDistanceIsHalfTheReachUpToTwelveMetres) {
  EXPECT_FLOAT_EQ(AimState::DesiredDistance(4), 2);
  EXPECT_FLOAT_EQ(AimState::DesiredDistance(100), 6);
  struct Case {
    bool gun;
    float distance;
    // The expected values fit half the error in metres, limited to -1 to 1: with the gun at 7 m,
    // (7 - 6) / 2 = 0.5, and at 4 m, (4 - 6) / 2 = -1.
    float forward;
  } cases[] = {
      {true, 10, 1},     // far beyond 6 m: full ahead
      {true, 7, 0.5f},   // 1 m too far
      {true, 4, -1},     // too close: back off
      {false, 3, 0.5f},  // the hands reach 4 m (+ the view's z of 0): keep 2 m
  };
  for (const Case& c : cases) {
    SvPlayer* victim = Body(true, {0, 0, c.distance}, 1);
    SvPlayer* npc = Body(false, {0, 0, 0});
    if (c.gun) {
      npc->player->TransferItem(DeltaInv::AddToMe, kRounds, 10, false);
      npc->player->TransferItem(DeltaInv::AddToMe, kGun, 1, false);
      ASSERT_TRUE(npc->player->SetEquipable(kGun, true));
    }
    npc->targetEntity = victim->player;
    ASSERT_TRUE(npc->SetState(static_cast<int>(SI::Rob)));
    Tick(npc);
    EXPECT_NEAR(npc->player->input.x, c.forward, 0.02f) << c.distance;
    EXPECT_EQ(npc->player->input.y, 0);
  }
}

// A refused state change must leave the current state in place: SetState returns false for
// TakeCover and the NPC is still in Attack.
TEST_F(Targets, WithNoCoverInSightTheFightGoesOn) {
  SvPlayer* victim = Body(true, {0, 0, 8}, 1);
  SvPlayer* npc = Body(false, {0, 0, 0});
  ASSERT_TRUE(npc->SetAttackState(victim->player));
  npc->ResetTargetPosition();
  EXPECT_FALSE(npc->SetState(static_cast<int>(SI::TakeCover)));  // open ground
  EXPECT_EQ(State(npc), SI::Attack);
}

// The NPC carries a grenade in both runs, so only being mounted can account for a projectile that
// is not picked.
TEST_F(Targets, OnlyAFighterOnFootEverPicksSomethingToThrow) {
  for (bool mounted : {false, true}) {
    SvPlayer* victim = Body(true, {0, 0, 4}, 1);
    SvPlayer* npc = Body(false, {0, 0, 0});
    npc->player->TransferItem(DeltaInv::AddToMe, kGrenade, 1, false);
    // Without its collider the car cannot get between the two fighters.
    if (mounted) npc->player->Mount(Car({1, 0, 0}, false), 1);
    ASSERT_EQ(npc->player->IsMounted(), mounted);
    ASSERT_TRUE(npc->SetAttackState(victim->player));
    auto* attack = dynamic_cast<AttackState*>(npc->currentState);
    ASSERT_NE(attack, nullptr);
    Util::SeedRandom(11);
    // At 0.5 % a tick, 3000 ticks miss it with a chance of about 3e-7.
    for (int i = 0; i < 3000 && !attack->projectile; ++i) Tick(npc);
    EXPECT_EQ(attack->projectile != nullptr, !mounted) << mounted;
    EXPECT_EQ(State(npc), SI::Attack);  // no cover on open ground
  }
}

TEST(CoverProbes, AlternateSidesFartherOutEachPair) {
  const Vector3 toTarget{0, 0, 1};
  // The side is cross(toTarget, up): -x here.
  struct Case {
    // Even probes go to one side and odd ones to the other, one step farther per pair: probe 9
    // gives 9 / 2 + 1 = 5, negated to -5. Its start lies 2 * 5 = 10 along +x and 10 back from the
    // target, hence {10, 0, -10}.
    int probe, c;
    Vector3 start;
  } cases[] = {
      {0, 1, {-2, 0, -2}},   {1, -1, {2, 0, -2}},   {2, 2, {-4, 0, -4}},
      {8, 5, {-10, 0, -10}}, {9, -5, {10, 0, -10}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TakeCoverState::ProbeStep(k.probe), k.c);
    EXPECT_EQ(TakeCoverState::ProbeStart({}, toTarget, 1, k.c), k.start) << k.c;
  }
}

}  // namespace
}  // namespace qw
