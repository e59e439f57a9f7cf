/*
 * Checks what server entities do over time and which exact bytes nearby players receive for it:
 * timed destruction, restocking, animator and video state, named actions, trade, movement, fire,
 * explosions and reach. Tests build a sector world with a human in it, configure an entity in the
 * function given to Make, clear the record of sent packets, act, and compare the packets to that
 * human with bytes built by hand. The clear has to come between preparation and action, or the
 * activation traffic would be counted too. Explosion tests replace the server half with one that
 * records damage and pushes instead of applying them.
 */
#include <gtest/gtest.h>

#include <bit>
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "entities/core/Sectors.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "tests/entities/core/SectorWorld.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityRecords.h"

namespace qw::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Builds the expected bytes of a packet field by field, read back through b. Int and Float write
// ordinary packet fields; BeInt and BeFloat are for the big-endian blobs of the animator.
struct Expect : ByteBuilder<Expect> {
  using ByteBuilder::ByteBuilder;
};

// Animator parameters and states travel under the same name hash as prefabs, so one helper serves
// items and animation alike.
int32_t H(const char* name) { return Util::GetPrefabIndex(name); }

// Alice stands about 7 m from the spot where most entities here are made, so she receives their
// local packets. ToAlice gives what was sent to her since core->sent was last cleared.
struct LifeWorld : SectorWorld {
  ShPlayer* alice = nullptr;
  LifeWorld() { alice = Human("Alice", exterior, {15, 0, 15}); }
  std::vector<SectorPacket> ToAlice() const { return core->To(Peer(alice)); }
};

TEST(ServerEntityLife, ANonRespawnableEntityIsDestroyedWhenItsDelayEnds) {
  LifeWorld w;
  ShEntity* crate = w.Make<ShEntity, SvEntity>("Crate", w.exterior, {20, 0, 20}, false, false,
                                               [](ShEntity*, SvEntity* sv) {
                                                 // Both fields are set inside the function given to
                                                 // Make, so they are in place when the life of the
                                                 // crate begins.
                                                 sv->respawnable = false;
                                                 sv->destroyAfter = 5;
                                               });
  int32_t id = crate->ID;
  w.Frames(19, 0.25);  // 4.75 s
  EXPECT_NE(EntityCollections::FindByID(id), nullptr);
  w.core->sent.clear();
  // Three more frames bring the total to 5.5 s, past the delay of 5 s. The ID is then handed back
  // once, and Alice gets a single packet.
  w.Frames(3, 0.25);
  EXPECT_EQ(EntityCollections::FindByID(id), nullptr);
  EXPECT_EQ(w.core->returned, (std::vector<int32_t>{id}));
  auto toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::DestroyEntity).Int(id).b);
}

// Stock 10 of A and 10 of B; then 3 of A, 25 of B and 4 of a foreign C.
TEST(ServerEntityLife, ARespawnableInventoryWorksBackToItsStockEveryMinute) {
  LifeWorld w;
  const int32_t a = H("Apple"), b = H("Bread"), c = H("Cider");
  ShEntity* shop = w.Make<ShEntity, SvEntity>("Stall", w.exterior, {20, 0, 20}, false, false,
                                              [&](ShEntity* sh, SvEntity*) {
                                                sh->inventoryType = InventoryType::Shop;
                                                sh->myItems[a] = InventoryItem({}, 10, 0);
                                                sh->myItems[b] = InventoryItem({}, 10, 0);
                                              });
  // One frame passes before the counts are changed, so the stock of 10 and 10 is what defaultItems
  // holds. Changing them earlier would alter the target itself.
  w.Frames(1);
  ASSERT_NE(shop->svEntity->defaultItems, nullptr);
  shop->myItems[a].count = 3;
  shop->myItems[b].count = 25;
  shop->myItems[c] = InventoryItem({}, 4, 0);

  struct Minute {
    // The steps fit a tenth of the gap, rounded up. Bread is 15 over, so it loses 2 a minute (25,
    // 23, 21, 19); at 9 over it loses 1. Apple is 7 short and gains 1 a minute. Cider has no
    // stock, so its target is 0 and it loses 1 a minute until it is gone.
    int a, b, c;
  } expected[] = {{4, 23, 3}, {5, 21, 2}, {6, 19, 1}, {7, 18, 0}, {8, 17, 0}};
  for (const Minute& m : expected) {
    // 240 frames of 0.25 s make one minute.
    w.Frames(240, 0.25);
    EXPECT_EQ(shop->MyItemCount(a), m.a);
    EXPECT_EQ(shop->MyItemCount(b), m.b);
    EXPECT_EQ(shop->MyItemCount(c), m.c);
  }
  // An item worked down to zero loses its entry instead of staying with a count of 0.
  EXPECT_FALSE(shop->HasItem(c));
}

// A gate whose animator has one parameter of each type and three layers in different states. The
// order of the AddParameter calls matters, because a test reads the parameters back by position.
struct AnimatedWorld : LifeWorld {
  ShEntity* door = nullptr;
  engine::Animator* animator = nullptr;
  AnimatedWorld() {
    door = Make<ShEntity, SvEntity>(
        "Gate", exterior, {20, 0, 20}, false, false, [&](ShEntity* sh, SvEntity*) {
          animator = sh->Go()->AddComponent<engine::Animator>();
          animator->AddParameter("speed", engine::AnimatorParameterType::Float);
          animator->AddParameter("kick", engine::AnimatorParameterType::Trigger);
          animator->AddParameter("mode", engine::AnimatorParameterType::Int);
          animator->AddParameter("open", engine::AnimatorParameterType::Bool);
          animator->SetFloat("speed", 1.5f);
          animator->SetInteger("mode", 3);
          animator->SetBool("open", true);
          // Layer 0 loops, layer 1 has reached the end (time 1) without looping, and layer 2 is a
          // quarter through. Only layer 1 therefore counts as finished.
          animator->Play(0, "Idle", 0.5f, true);
          animator->Play(1, "Wave", 1, false);
          animator->Play(2, "Swing", 0.25f, false);
          sh->animator = animator;
          sh->syncAnimator = true;
        });
  }
};

TEST(ServerAnimator, ParametersTravelInTheActivationRecordAsBigEndianPairs) {
  AnimatedWorld w;
  SizedArray blob = w.door->svEntity->SerializeParameters();
  // The buffer has room for a flag byte and 8 bytes for each of the four parameters, 33 in all.
  // Only the first blob.size bytes are valid, so the comparison copies just those.
  EXPECT_EQ(blob.array.size(), 8u * 4 + 1);
  std::vector<uint8_t> sent(blob.array.begin(), blob.array.begin() + blob.size);
  // A bool keeps the three first bytes of the conversion before it (the name hash).
  Expect open;
  open.BeInt(H("open"));
  // Only the last of the four bytes carries the value, 1 for true; a reader must not take the
  // whole word as the bool.
  open.b[3] = 1;
  Expect expected;
  // The leading 1 says the animator is enabled. The trigger kick is left out, which gives 1 + 3 *
  // 8 = 25 bytes.
  expected.Byte(1).BeInt(H("speed")).BeFloat(1.5f).BeInt(H("mode")).BeInt(3).BeInt(H("open"));
  expected.b.insert(expected.b.end(), open.b.begin(), open.b.end());
  EXPECT_EQ(sent, expected.b);

  w.animator->SetEnabled(false);
  blob = w.door->svEntity->SerializeParameters();
  // A disabled animator sends its flag alone, with no parameters after it.
  EXPECT_EQ(blob.size, 1);
  EXPECT_EQ(blob.array[0], 0);
}

TEST(ServerAnimator, TheStateOfPlayingLayersGoesOutEverySecond) {
  AnimatedWorld w;
  w.core->sent.clear();
  // 51 frames of 0.02 s make 1.02 s, so exactly one send falls due.
  w.Frames(51);  // just past 1 s
  auto toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  Expect blob;
  // Each playing layer takes 9 bytes: its index, the hash of the state name and the time in the
  // state. Two layers give the length of 18 written before the blob, and layer 1 is skipped as
  // finished.
  blob.Byte(0).BeInt(H("Idle")).BeFloat(0.5f).Byte(2).BeInt(H("Swing")).BeFloat(0.25f);
  Expect msg(ClPacket::AnimatorState);
  msg.Int(w.door->ID).Int(18);
  msg.b.insert(msg.b.end(), blob.b.begin(), blob.b.end());
  EXPECT_EQ(toA[0].bytes, msg.b);
  // The state is repeated every second, so a lost packet is made good by the next one.
  EXPECT_EQ(toA[0].channel, Channel::Unreliable);

  // Every layer in a finished state that does not loop: nothing goes out.
  w.animator->Play(0, "Idle", 1, false);
  w.animator->Play(2, "Swing", 2, false);
  w.core->sent.clear();
  // Two seconds pass, enough for two sends if any layer were still playing.
  w.Frames(100);
  EXPECT_TRUE(w.ToAlice().empty());
}

TEST(ServerAnimator, ParameterChangesReachTheLocalHumans) {
  AnimatedWorld w;
  SvEntity* sv = w.door->svEntity;
  int32_t id = w.door->ID;
  struct Case {
    // One call on the server half and the packet it must cause. Parameters go out under their name
    // hash, except the trigger, which is sent by name.
    std::function<void()> call;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {[&] { sv->SvAnimatorEnabled(false); }, Expect(ClPacket::AnimatorEnabled).Int(id).Byte(0).b},
      {[&] { sv->SvAnimatorFloat("speed", 2); },
       Expect(ClPacket::AnimatorFloat).Int(id).Int(H("speed")).Float(2).b},
      {[&] { sv->SvAnimatorInt("mode", 7); },
       Expect(ClPacket::AnimatorInt).Int(id).Int(H("mode")).Int(7).b},
      {[&] { sv->SvAnimatorBool("open", false); },
       Expect(ClPacket::AnimatorBool).Int(id).Int(H("open")).Byte(0).b},
      {[&] { sv->SvAnimatorTrigger("kick"); },
       Expect(ClPacket::AnimatorTrigger).Int(id).Str("kick").b},
  };
  for (auto& c : cases) {
    w.core->sent.clear();
    c.call();
    auto toA = w.ToAlice();
    ASSERT_EQ(toA.size(), 1u);
    EXPECT_EQ(toA[0].bytes, c.bytes);
    EXPECT_EQ(toA[0].channel, Channel::Reliable);
  }
  // The calls must also change the server's own animator, since activations for later viewers are
  // built from it. The positions follow the AddParameter order: speed, kick, mode, open. A set
  // trigger shows as a true bool.
  EXPECT_FALSE(w.animator->enabled());
  const auto& p = w.animator->parameters();
  EXPECT_EQ(p[0].floatValue, 2);
  EXPECT_TRUE(p[1].boolValue);
  EXPECT_EQ(p[2].intValue, 7);
  EXPECT_FALSE(p[3].boolValue);
}

TEST(ServerVideo, VideosStartFromTheOptionsAndReachLaterViewersThroughActivation) {
  LifeWorld w;
  w.core->videos = {{"News", "https://example.org/news.mp4"}};
  w.sm->time = 12.5f;
  ShEntity* screen = w.Make("Screen", w.exterior, {20, 0, 20});
  w.core->sent.clear();
  // There is one video, so 0 is the only valid index. 1 and -1 are ignored and send nothing.
  screen->svEntity->SvStartDefaultVideo(1);
  screen->svEntity->SvStartDefaultVideo(-1);
  EXPECT_TRUE(w.core->sent.empty());

  screen->svEntity->SvStartDefaultVideo(0);
  auto toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::VideoPlay)
                              .Int(screen->ID)
                              .Str("https://example.org/news.mp4")
                              .Float(12.5f)
                              .b);

  // The entity level of its activation carries the video.
  const auto activation = test::ActivationBytes(*screen->svEntity);
  MyReader r = msg::Open(activation);
  msg::cl::EntityID id;
  msg::cl::EntityActivation entityLevel;
  // The records follow one another in the bytes, so the ID has to be read before the entity level.
  msg::Read(r, id);
  msg::Read(r, entityLevel);
  EXPECT_EQ(entityLevel.videoURL.view(), "https://example.org/news.mp4");
  EXPECT_EQ(entityLevel.videoStartTime, 12.5f);

  w.core->sent.clear();
  screen->svEntity->SvStopVideo();
  EXPECT_EQ(w.ToAlice()[0].bytes, Expect(ClPacket::VideoStop).Int(screen->ID).b);
  EXPECT_TRUE(screen->svEntity->videoURL.empty());
}

TEST(ServerNamedActions, NamedActionsGoToEveryOtherHumanOnceAndShowInTheEntityRecord) {
  LifeWorld w;
  // Faraway is 3 km off and gets the same packet as Alice: named actions are not limited to
  // players nearby.
  ShPlayer* far = w.Human("Faraway", w.exterior, {3000, 0, 0});
  ShEntity* crate = w.Make("Crate", w.exterior, {20, 0, 20});
  w.core->sent.clear();
  crate->svEntity->SvAddDynamicAction("open_crate", "Open");
  // The name is already taken, so this call changes nothing and sends nothing. The label stays
  // Open, as the record below shows.
  crate->svEntity->SvAddDynamicAction("open_crate", "Smash");
  auto bytes = Expect(ClPacket::AddDynamicAction).Int(crate->ID).Str("open_crate").Str("Open").b;
  for (ShPlayer* h : {w.alice, far}) {
    auto to = w.core->To(w.Peer(h));
    ASSERT_EQ(to.size(), 1u);
    EXPECT_EQ(to[0].bytes, bytes);
  }
  const auto [record] =
      test::ReadRecords<msg::cl::EntityRecord>(test::AddEntityBytes(*crate->svEntity));
  EXPECT_EQ(record.dynamicActions.view(), R"({"open_crate":"Open"})");

  w.core->sent.clear();
  crate->svEntity->SvRemoveDynamicAction("open_crate");
  // The action is already gone, so the second removal is silent.
  crate->svEntity->SvRemoveDynamicAction("open_crate");
  EXPECT_EQ(w.ToAlice().size(), 1u);
  EXPECT_EQ(w.ToAlice()[0].bytes,
            Expect(ClPacket::RemoveDynamicAction).Int(crate->ID).Str("open_crate").b);
}

TEST(ServerTrade, BuyingNeedsTheWholePriceAndShopsOpenForTheCustomer) {
  LifeWorld w;
  const int32_t money = H(ShManager::kMoney);
  ShEntity* car = w.Make<ShEntity, SvEntity>("Car", w.exterior, {20, 0, 20}, false, false,
                                             [](ShEntity* sh, SvEntity*) { sh->value = 500; });
  // One short of the price: the purchase is refused with a message, and no part of the money is
  // taken.
  w.alice->myItems[money] = InventoryItem({}, 499, 0);
  EXPECT_FALSE(car->svEntity->BuyEntity(w.alice));
  auto* link = static_cast<SectorConnection*>(w.alice->svEntity->playerService);
  EXPECT_EQ(link->said, (std::vector<std::string>{"Not enough funds"}));
  EXPECT_EQ(w.alice->MyMoneyCount(), 499);

  w.alice->myItems[money].count = 500;
  EXPECT_TRUE(car->svEntity->BuyEntity(w.alice));
  EXPECT_EQ(w.alice->MyMoneyCount(), 0);

  ShEntity* stall = w.Make<ShEntity, SvEntity>("Stall", w.exterior, {20, 0, 20}, false, false,
                                               [&](ShEntity* sh, SvEntity*) {
                                                 sh->inventoryType = InventoryType::Shop;
                                                 sh->myItems[money] = InventoryItem({}, 50, 0);
                                               });
  w.core->sent.clear();
  stall->svEntity->Shop(w.alice);
  // The link is kept on both sides: the customer points at the stall, and the stall lists the
  // customer among its viewers.
  EXPECT_EQ(w.alice->otherEntity.Get(), stall);
  EXPECT_TRUE(stall->viewers.Contains(w.alice));
  auto toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  SizedArray blob = stall->SerializeShop();
  ASSERT_EQ(blob.size, 12);
  Expect shopping(ClPacket::Shopping);
  shopping.Int(stall->ID).Int(12);
  // The blob is preceded by its length, and only the first 12 bytes are copied, because the array
  // may be longer than its size.
  shopping.b.insert(shopping.b.end(), blob.array.begin(), blob.array.begin() + 12);
  EXPECT_EQ(toA[0].bytes, shopping.b);
}

TEST(ServerPose, RelocatingAndReparentingMoveTheWindow) {
  LifeWorld w;
  ShEntity* crate = w.Make("Crate", w.exterior, {20, 0, 20});
  w.core->sent.clear();
  crate->svEntity->SvRelocate({50, 1, 20}, Quaternion::Identity(), nullptr);
  auto toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  // The position is followed by the rotation as x, y, z, w, so the identity ends in a 1.
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::Relocate)
                              .Int(crate->ID)
                              .Float(50)
                              .Float(1)
                              .Float(20)
                              .Float(0)
                              .Float(0)
                              .Float(0)
                              .Float(1)
                              .b);
  w.core->sent.clear();
  // Alice stays in the exterior. A crate moved to an interior leaves her view, so all she gets is
  // its deactivation, and its sector is now one of the new place.
  crate->svEntity->SvSetParent(w.interior1);
  EXPECT_EQ(crate->GetPlaceIndex(), 1);
  EXPECT_EQ(crate->svEntity->sector->position, (SectorCell{1, 0}));
  toA = w.ToAlice();
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::DeactivateEntity).Int(crate->ID).b);

  // A restore to a place that does not exist is refused whole.
  w.core->sent.clear();
  // No place has index 9. The call must stop before it moves or sends anything, or the entity
  // would be left half restored.
  crate->svEntity->SvRestore({0, 0, 0}, Quaternion::Identity(), 9);
  EXPECT_TRUE(w.core->sent.empty());
  EXPECT_EQ(crate->GetPlaceIndex(), 1);
}

// A fire lands on the world surface under the entity, within 10 m, with
// the entity's thrower as spawner; over nothing, none is made.
TEST(ServerFire, FireSpawnsOnTheGroundBelowOnly) {
  SectorWorld w;
  engine::GameObject* ground = w.scene.CreateObject("Ground", w.exterior);
  // The box is 1 m high and centred at -0.5, so its top lies at y = 0. It covers x and z from -50
  // to 50.
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->SetLayer(LayerIndex::world);
  ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};

  ShPlayer* thrower = w.Human("Tom", w.exterior, {0, 0, 0});
  ShEntity* bomb = w.Make("Bomb", w.exterior, {10, 5, 10});
  // Set before SpawnFire, which passes the thrower on as the spawner of the fire.
  bomb->svEntity->thrower = thrower;
  bomb->svEntity->SpawnFire();
  ASSERT_EQ(w.core->made.size(), 1u);
  EXPECT_EQ(w.core->made[0].place, w.exterior);
  EXPECT_NEAR(w.core->made[0].position.y, 0, 1e-4);
  EXPECT_EQ(w.core->made[0].spawner, thrower);

  // From y = 20 the surface is out of the 10 m reach. The next bomb, at x = 500, is low enough but
  // has no ground under it.
  ShEntity* high = w.Make("Bomb", w.exterior, {10, 20, 10});  // 21 m above the ground
  high->svEntity->SpawnFire();
  ShEntity* off = w.Make("Bomb", w.exterior, {500, 0.5f, 0});
  off->svEntity->SpawnFire();
  EXPECT_EQ(w.core->made.size(), 1u);
}

// Stand-ins for the levels above the entity that explosions act on.
class BlastBody : public ShEntity {
 public:
  bool dead = false, physical = false, kinematic = false;
  bool IsDestroyable() const override { return true; }
  bool IsDead() const override { return dead; }
  bool IsPhysical() const override { return physical; }
  bool IsKinematic() const override { return kinematic; }
};

// A player that can be placed in or out of a hidden interior by a flag. Being free to move comes
// from ShPlayer and needs no flag here.
class BlastPlayer : public ShPlayer {
 public:
  bool hidden = false;
  bool IsDestroyable() const override { return true; }
  bool IsHiddenInterior() const override { return hidden; }
};

struct BlastHit {
  DamageIndex type;
  float amount;
  ShPlayer* attacker;
  engine::Collider* collider;
  Vector3 source, hitPoint;
};

// Server half that records calls without passing them to the base, so a target is never really
// hurt or moved and later cases are not disturbed. The hit is stored before onDamage runs, so it
// counts even when that callback destroys another target.
class BlastSv : public SvEntity {
 public:
  std::vector<BlastHit> hits;
  std::vector<Vector3> forces;
  std::function<void()> onDamage;
  void Damage(DamageIndex type, float amount, ShPlayer* attacker, engine::Collider* collider,
              Vector3 source, Vector3 hitPoint) override {
    hits.push_back({type, amount, attacker, collider, source, hitPoint});
    if (onDamage) onDamage();
  }
  void SvForce(Vector3 force) override { forces.push_back(force); }
};

// Compares each axis with a small tolerance, as pushes are computed from a normalised direction.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
  EXPECT_NEAR(a.z, b.z, 1e-3);
}

// Range 10, damage 100: the damage falls off linearly from the centre and
// the push is three times it, away from the centre.
TEST(ServerExplosion, DamageFallsOffWithDistanceAndFreeBodiesArePushedAway) {
  SectorWorld w;
  const Vector3 at{100, 1, 100};
  ShPlayer* tom = w.Human("Tom", w.exterior, {0, 0, 0});
  ShEntity* bomb = w.Make("Bomb", w.exterior, at);
  enum Kind { Body, Player, HiddenPlayer, Scenery };
  struct Case {
    const char* what;
    Kind kind;
    Vector3 offset;
    bool dead, physical, kinematic;
    // An empty damage or force means that the call must not be made at all, which is not the same
    // as a call with zero.
    std::optional<float> damage;
    std::optional<Vector3> force;
    BlastSv* sv = nullptr;
  } cases[] = {
      {"still body at 5 m", Body, {3, 0, 4}, false, false, false, 50, {}},
      {"free body at 5 m", Body, {0, 3, -4}, false, true, false, 50, Vector3{0, 90, -120}},
      {"free body at 10 m", Body, {6, 0, 8}, false, true, false, {}, {}},
      {"dead free body at 2.5 m", Body, {-2.5f, 0, 0}, true, true, false, {}, Vector3{-225, 0, 0}},
      {"kinematic body at 5 m", Body, {0, 0, 5}, false, true, true, 50, {}},
      {"free body at the centre", Body, {0, 0, 0}, false, true, false, 100, Vector3{0, 0, 0}},
      // Players are free bodies too.
      {"player in the open at 8 m",
       Player,
       {0, 0, -8},
       false,
       false,
       false,
       20,
       Vector3{0, 0, -60}},
      {"player hidden inside at 1 m", HiddenPlayer, {1, 0, 0}, false, false, false, {}, {}},
      {"scenery at 1 m", Scenery, {0, 1, 0}, false, false, false, {}, {}},
  };
  for (Case& c : cases) {
    Vector3 p = at + c.offset;
    if (c.kind == Body) {
      // All targets exist before the single explosion, so one blast has to tell them apart. The
      // function given to Make stores the server half in the case, where the checks find it
      // afterwards.
      w.Make<BlastBody, BlastSv>(c.what, w.exterior, p, false, false,
                                 [&](BlastBody* sh, BlastSv* sv) {
                                   sh->dead = c.dead;
                                   sh->physical = c.physical;
                                   sh->kinematic = c.kinematic;
                                   c.sv = sv;
                                 });
    } else if (c.kind == Scenery) {
      w.Make<ShEntity, BlastSv>(c.what, w.exterior, p, false, false,
                                [&](ShEntity*, BlastSv* sv) { c.sv = sv; });
    } else {
      w.Make<BlastPlayer, BlastSv>(c.what, w.exterior, p, false, false,
                                   [&](BlastPlayer* sh, BlastSv* sv) {
                                     sh->hidden = c.kind == HiddenPlayer;
                                     c.sv = sv;
                                   });
    }
  }
  // Tom is the attacker but stands about 141 m away, so he is no target himself.
  bomb->svEntity->ExplosionDamage(10, 100, tom);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.sv->hits.size(), c.damage ? 1u : 0u);
    if (c.damage) {
      const BlastHit& hit = c.sv->hits[0];
      EXPECT_EQ(hit.type, DamageIndex::Random);
      EXPECT_NEAR(hit.amount, *c.damage, 1e-4);
      EXPECT_EQ(hit.attacker, tom);
      // A blast strikes no particular collider, so collider and hit point stay empty and only the
      // source is given.
      EXPECT_EQ(hit.collider, nullptr);
      EXPECT_EQ(hit.source, at);
      EXPECT_EQ(hit.hitPoint, Vector3{});
    }
    ASSERT_EQ(c.sv->forces.size(), c.force ? 1u : 0u);
    if (c.force) ExpectNear(c.sv->forces[0], *c.force);
  }
}

// Damage handlers may destroy other targets: the explosion passes over them.
TEST(ServerExplosion, ATargetDestroyedByAnEarlierDamageIsSkipped) {
  SectorWorld w;
  ShEntity* bomb = w.Make("Bomb", w.exterior, {100, 0, 100});
  BlastSv* one = nullptr;
  BlastSv* two = nullptr;
  w.Make<BlastBody, BlastSv>("One", w.exterior, {101, 0, 100}, false, false,
                             [&](BlastBody*, BlastSv* sv) { one = sv; });
  w.Make<BlastBody, BlastSv>("Two", w.exterior, {99, 0, 100}, false, false,
                             [&](BlastBody*, BlastSv* sv) { two = sv; });
  // Each target destroys the other when hit. Whichever comes first, the second must be skipped, so
  // the sum of the hits is 1 and the test does not depend on the order of the targets.
  one->onDamage = [&] { w.scene.Destroy(two->gameObject()); };
  two->onDamage = [&] { w.scene.Destroy(one->gameObject()); };
  bomb->svEntity->ExplosionDamage(10, 100, nullptr);
  EXPECT_EQ(one->hits.size() + two->hits.size(), 1u);
}

TEST(ServerReach, AChaserReachesWhatIsLiveAndWithinViewRange) {
  SectorWorld w;
  ShPlayer* chaser = w.Human("Chase", w.exterior, {0, 0, 0});
  // The limit lies between these two: 339 m is within reach and 340 m is already outside.
  ShEntity* near = w.Make("Crate", w.exterior, {339, 0, 0});
  ShEntity* far = w.Make("Crate", w.exterior, {340, 0, 0});
  EXPECT_TRUE(near->svEntity->IsReachable(chaser));
  EXPECT_FALSE(far->svEntity->IsReachable(chaser));
  // The distance has not changed, so it is the despawn alone that puts the crate out of reach.
  near->svEntity->Despawn(true);
  EXPECT_FALSE(near->svEntity->IsReachable(chaser));
}

}  // namespace
}  // namespace qw::test
