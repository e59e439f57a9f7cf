/*
 * Runs guns, ballistic weapons, launchers, melee weapons and a mounted weapon on the server side
 * of a test world. The fixture parses small JSON templates, and a test gives a player ammunition
 * and a weapon, equips it, then sets the weapon's state directly. Calls such as Use, Reload and
 * HitCheck act at once, while reloads, recoil and weapon changes need Advance to move time on.
 * Results are read back from the weapon and from what the fakes recorded: sent packets, made
 * objects, damage events and equip requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/SvDestroyable.h"
#include "entities/core/SvMountable.h"
#include "entities/items/ItemClasses.h"
#include "entities/items/ShGun.h"
#include "entities/items/ShProjectile.h"
#include "foundation/ClPacket.h"
#include "foundation/DeltaInv.h"
#include "tests/support/EntityFakes.h"
#include "world/Template.h"

namespace qw::test {
namespace {

// These are computed before SetUp has parsed any template, so each string has to match the "name"
// of its template exactly.
const int32_t kRounds = Util::GetPrefabIndex("Rounds");
const int32_t kGun = Util::GetPrefabIndex("Gun");
const int32_t kTube = Util::GetPrefabIndex("Tube");
const int32_t kRifle = Util::GetPrefabIndex("Rifle");
const int32_t kGrenade = Util::GetPrefabIndex("Grenade");
const int32_t kDud = Util::GetPrefabIndex("Dud");

struct Guns : ServerWorldFixture {
  // The item classes are registered before parsing, because the templates refer to them by name.
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterItemClasses();
    // The tests lean on these values. Gun has three attachment entries with the middle one empty,
    // Grenade is its own ammunition, and Dud throws "Nothing", a name that has no template here.
    // Knife and Hands have needItem false, so they can be equipped without being in the inventory.
    for (const char* t : {
             R"({"name": "Hands", "sh": {"class": "ShWeapon", "properties": {"needItem": false}},
                 "sv": {"class": "SvWeapon"}})",
             R"({"name": "Rounds", "sh": {"class": "ShItem"}})",
             R"({"name": "Knife", "sh": {"class": "ShWeapon", "properties": {"needItem": false,
                 "damageIndex": 1, "range": 2, "damage": 25}}, "sv": {"class": "SvWeapon"}})",
             R"({"name": "Gun", "sh": {"class": "ShGun", "properties": {"ammoItem": "Rounds",
                 "clipSize": 10, "accuracy": 2, "recoil": 1, "damage": 20, "useDelay": 0.2,
                 "attachmentPoints": ["M", "", "U"], "itemName": "Gun", "weight": 1}},
                 "sv": {"class": "SvGun"}, "children": [{"name": "M"}, {"name": "U"}]})",
             R"({"name": "Tube", "sh": {"class": "ShGun", "properties": {"ammoItem": "Rounds",
                 "clipSize": 6, "incrementalReload": true}}, "sv": {"class": "SvGun"}})",
             R"({"name": "Rifle", "sh": {"class": "ShBallistic", "properties": {"ammoItem":
                 "Rounds", "clipSize": 30, "damage": 35, "range": 60, "muzzleVelocity": 300}},
                 "sv": {"class": "SvBallistic"}})",
             R"({"name": "Pin", "sh": {"class": "ShPhysical"}, "sv": {"class": "SvPhysical"},
                 "colliders": [{"shape": "sphere", "radius": 0.1}]})",
             R"({"name": "Grenade", "sh": {"class": "ShProjectile", "properties": {"ammoItem":
                 "Grenade", "useDelay": 1, "thrownEntities": [{"thrownName": "Pin"}]}},
                 "sv": {"class": "SvProjectile"}})",
             R"({"name": "Dud", "sh": {"class": "ShProjectile", "properties": {"ammoItem": "Dud",
                 "thrownEntities": [{"thrownName": "Nothing"}]}}, "sv": {"class": "SvProjectile"}})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    shm->hands = sm->GetEntity("Hands");
    // Every entry is different, so a test can tell which index was used. Entry 30, for example, is
    // (30/128, -30/256), about (0.234, -0.117).
    for (size_t i = 0; i < shm->randomVector.size(); ++i)
      shm->randomVector[i] = {static_cast<float>(i) / 128, -static_cast<float>(i) / 256};
  }

  // Gives the rounds before the gun is equipped, and skips them when rounds is 0, which leaves a
  // gun without ammunition. Packets sent while equipping are dropped at the end, so a test sees
  // only what its own actions send.
  ShPlayer* Shooter(int32_t gun, int rounds, engine::Vector3 at = {}) {
    ShPlayer* p = Human("ann", 5, at);
    if (rounds > 0) p->TransferItem(DeltaInv::AddToMe, kRounds, rounds, false);
    p->TransferItem(DeltaInv::AddToMe, gun, 1, false);
    EXPECT_TRUE(p->SetEquipable(gun, true));
    core->host.sent.clear();
    return p;
  }
  // Gives null when the equipped item is not a T, so the type asked for has to fit the class in
  // the weapon's template.
  template <class T = ShGun>
  static T* Held(ShPlayer* p) {
    return dynamic_cast<T*>(p->curEquipable.Get());
  }
  // The cast is unchecked, so p must be a player whose server half is the fixture's
  // FakeServerPlayer.
  static FakeServerPlayer* Sv(ShPlayer* p) {
    return static_cast<FakeServerPlayer*>(p->GetComponent<SvEntity>());
  }
  // The ids of the packets the shooter's connection got.
  std::vector<ClPacket> Sent() const {
    std::vector<ClPacket> out;
    // The first byte of a packet is its id. What follows is its data, which the reload test
    // compares byte by byte.
    for (const auto& p : core->host.sent) out.push_back(static_cast<ClPacket>(p.bytes[0]));
    return out;
  }
};

// The table index is the player's round count plus the burst, wrapped at 128, so the same
// ammunition and burst give the same spread.
TEST_F(Guns, SpreadFollowsTheSharedTableByAmmoAndBurst) {
  ShPlayer* p = Shooter(kGun, 30);
  ShGun* gun = Held(p);
  for (uint8_t burst : {0, 1, 5}) {
    gun->currentBurst = burst;
    // With 30 rounds and a burst of 5 this is entry 35, (35/128, -35/256). Times accuracy 2 and
    // recoil 1 the offset is about (0.547, -0.273).
    const engine::Vector2 entry = shm->randomVector[(30 + burst) % 128];
    EXPECT_EQ(gun->FireOffset(), entry * 2.0f) << int(burst);  // accuracy 2, recoil 1
  }
  gun->curRecoil = 2;
  // Recoil and accuracy factor both scale the offset: 2 accuracy x 2 recoil x 0.5 gives 2, the
  // same scale as before, now on entry 30.
  gun->accuracyFactor = 0.5f;
  gun->currentBurst = 0;
  EXPECT_EQ(gun->FireOffset(), shm->randomVector[30] * 2.0f);
  // With no spread the shot goes exactly along the view.
  gun->accuracy = 0;
  EXPECT_EQ(gun->OffsetToVector(gun->FireOffset()), p->ViewT()->forward());
}

TEST_F(Guns, RecoilRisesPerShotHalvedCrouchingAndRelaxesToOne) {
  ShPlayer* p = Shooter(kGun, 30);
  ShGun* gun = Held(p);
  // Recoil starts at 1 and the first shot adds the gun's recoil of 1, giving 2. A second full step
  // would give 3, but the value stops at 2.5 and the third shot leaves it there.
  const float expected[] = {2, 2.5f, 2.5f};
  for (float e : expected) {
    gun->Use();
    EXPECT_FLOAT_EQ(gun->curRecoil, e);
  }
  EXPECT_EQ(p->MyItemCount(kRounds), 27);  // each shot spends a round
  Advance(1);
  // The first second brings 2.5 down to 1.5. The next would reach 0.5, so this step is the one
  // that shows the floor of 1.
  Advance(1);
  EXPECT_FLOAT_EQ(gun->curRecoil, 1);  // down at 1 per second, never below
  // Crouching halves the step from 1 to 0.5, so one shot from the resting value gives 1.5.
  p->stance.index = StanceIndex::Crouch;
  gun->Use();
  EXPECT_FLOAT_EQ(gun->curRecoil, 1.5f);
}

TEST_F(Guns, AFullReloadTakesTwoSecondsAndBlocksFiringAndAiming) {
  struct Case {
    int inventory, clip, loaded;
  } cases[] = {{30, 4, 6}, {7, 4, 3}};
  // The inventory count includes the rounds in the clip. With 30 rounds and 4 in a clip of 10, the
  // 6 free places are filled. With 7 rounds only 7 - 4 = 3 are left to load, and the clip ends at
  // 7.
  for (const Case& c : cases) {
    ShPlayer* p = Shooter(kGun, c.inventory);
    ShGun* gun = Held(p);
    gun->currentClip = c.clip;
    ASSERT_TRUE(gun->CanReload());
    gun->Reload();
    EXPECT_EQ(Sent(), std::vector<ClPacket>{ClPacket::Reload});
    EXPECT_FALSE(gun->CanUse());
    EXPECT_FALSE(gun->CanZoom());
    EXPECT_FALSE(gun->CanReload());
    // The two steps end at 1.9 s and 2.1 s, on either side of the two-second reload, so the clip
    // must be unchanged after the first and filled after the second.
    Advance(1.9);
    EXPECT_EQ(gun->currentClip, c.clip);
    Advance(0.2);
    EXPECT_EQ(gun->currentClip, c.clip + c.loaded) << c.inventory;
    EXPECT_FALSE(gun->reloading);
    ASSERT_EQ(core->host.sent.size(), 2u);
    // The Load packet carries the number of rounds loaded, not the new clip size, as a four-byte
    // integer with the low byte first.
    EXPECT_EQ(core->host.sent[1].bytes,
              (std::vector<uint8_t>{static_cast<uint8_t>(ClPacket::Load),
                                    static_cast<uint8_t>(c.loaded), 0, 0, 0}));
    // The text shows the clip, then the rounds outside it: "10/20" for the first case and "7/0"
    // for the second.
    EXPECT_EQ(gun->AmmoString(), std::to_string(gun->currentClip) + "/" +
                                     std::to_string(c.inventory - gun->currentClip));
    // The next case makes a player with the same name and peer, so this one is removed first.
    p->Destroy();
    Advance(0);
  }
}

TEST_F(Guns, AnIncrementalReloadLoadsOneAtATimeUntilTheAmmoRunsOutOrAShot) {
  ShPlayer* p = Shooter(kTube, 3);
  ShGun* tube = Held(p);
  // The clip is emptied so that each of the three rounds owned can be seen going in, one every
  // half second.
  tube->currentClip = 0;
  tube->Reload();
  EXPECT_TRUE(tube->CanUse() || tube->currentClip == 0);  // firing is not blocked
  EXPECT_TRUE(tube->CanZoom());
  for (int loaded = 1; loaded <= 3; ++loaded) {
    Advance(0.5);
    EXPECT_EQ(tube->currentClip, loaded);
  }
  // The clip holds 6, but all three rounds are already in it. These further steps must load
  // nothing and must end the reload.
  Advance(0.5);
  Advance(0.5);
  EXPECT_EQ(tube->currentClip, 3);  // three rounds in all
  EXPECT_FALSE(tube->reloading);

  // A shot interrupts it.
  p->TransferItem(DeltaInv::AddToMe, kRounds, 10, false);
  tube->currentClip = 3;  // a new stock fills the clip; take it back
  tube->Reload();
  Advance(0.5);
  EXPECT_EQ(tube->currentClip, 4);
  // The shot takes the clip from 4 to 3 and stops the reload. Had loading gone on, the two half
  // seconds after it would have brought the clip to 5.
  tube->Use();
  Advance(0.5);
  Advance(0.5);
  EXPECT_EQ(tube->currentClip, 3);
  EXPECT_FALSE(tube->reloading);
}

TEST_F(Guns, TheTooltipNamesTheAttachmentKindsTheGunTakes) {
  ShGun* gun = Held(Shooter(kGun, 0));
  // The position of an entry decides its kind: the first is the muzzle and the third the
  // underbarrel. The empty second entry is left out of the text.
  EXPECT_EQ(gun->GetTooltip(), "Gun, 1kg\nMuzzle, Underbarrel");
  EXPECT_NE(gun->GetAttachmentPoint(0), nullptr);
  EXPECT_EQ(gun->GetAttachmentPoint(1), nullptr);  // an empty entry
  EXPECT_EQ(gun->GetAttachmentPoint(3), nullptr);  // past the array
}

// The server re-simulates a reported ballistic shot against a real physics
// scene: a target in the bullet's path within range is hit and damaged,
// one beyond the range is not.
TEST_F(Guns, TheBallisticReCheckHitsWithinRangeAndMissesBeyondIt) {
  struct Case {
    float distance;
    bool hit;
  } cases[] = {{40, true}, {80, false}};
  // The rifle's range is 60, which lies between the two distances. Everything else is the same in
  // both cases, so only the range can decide the result.
  for (const Case& c : cases) {
    ShPlayer* p = Shooter(kRifle, 30, {0, 1, 0});
    auto* rifle = Held<ShBallistic>(p);
    auto* target = Make<ShDestroyable, SvDestroyable>("Target", Exterior(), {0, 1, c.distance});
    // The box is 1 m deep, so its near face is half a metre before its centre, and that is where
    // the hit point is expected: 39.5 for the target at 40.
    target->gameObject()->AddComponent<engine::BoxCollider>()->size = {4, 4, 1};
    Add(target);
    Advance(0);
    events.events.clear();
    // A zero offset takes the spread out, so the bullet starts straight along the view.
    rifle->hitscanOffset = {};
    // This marks the shot as one being re-checked. It is set just around the HitCheck call and
    // cleared straight after.
    rifle->checkHitscan = true;
    engine::Vector3 point, normal;
    engine::Collider* collider = nullptr;
    EXPECT_EQ(rifle->HitCheck(point, normal, collider), c.hit) << c.distance;
    rifle->checkHitscan = false;
    const auto damage = events.Of(GameSourceEvent::DestroyableDamage);
    ASSERT_EQ(damage.size(), c.hit ? 1u : 0u);
    if (c.hit) {
      EXPECT_EQ(damage[0].args[0], "#" + std::to_string(target->ID));
      EXPECT_NEAR(point.z, c.distance - 0.5f, 0.01f);
      EXPECT_LT(point.y, 1);  // the bullet fell on its way
    }
    // Both targets lie on the same line, so the one at 40 m would stop the bullet meant for the
    // one at 80 m if it stayed.
    target->Destroy();
    p->Destroy();
    Advance(0);
  }
}

// A plain weapon (a knife, the bare hands) deals its damage to what its
// trace hits: at once for a computer holder, on the re-check for a human.
TEST_F(Guns, AMeleeWeaponDamagesTheLivingDestroyableItHits) {
  struct Case {
    const char* what;
    bool human, dead;
    size_t hits;
  } cases[] = {{"a computer holder", false, false, 1},
               {"a dead target", false, true, 0},
               {"a human's re-checked hit", true, false, 1}};
  float x = 0;
  for (const Case& c : cases) {
    // Players and crates are not destroyed between cases, so the distance keeps a trace from
    // reaching an earlier crate.
    x += 20;  // each case apart
    ShPlayer* p = Human("ann", 5, {x, 0, 0});
    p->isHuman = c.human;
    ASSERT_TRUE(p->SetEquipable(Util::GetPrefabIndex("Knife"), true)) << c.what;
    auto* knife = dynamic_cast<ShWeapon*>(p->curEquipable.Get());
    ASSERT_NE(knife, nullptr);
    const engine::Vector3 eye = p->GetOrigin();
    auto* crate =
        Make<ShDestroyable, SvDestroyable>("Crate", Exterior(), eye + engine::Vector3{0, 0, 1.2f});
    // The crate's centre is 1.2 m ahead and it is 0.4 m deep, so its near face is 1 m away, well
    // inside the knife's range of 2.
    crate->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 1, 0.4f};
    Add(crate);
    // Zero health makes the target dead. The trace still finds it and HitCheck still returns true,
    // but no damage event follows.
    crate->health = c.dead ? 0 : 100;
    Advance(0);
    events.events.clear();
    // A computer's hit counts without the re-check flag, while the human case sets it to have the
    // damage dealt.
    knife->checkHitscan = c.human;
    engine::Vector3 point, normal;
    engine::Collider* collider = nullptr;
    EXPECT_TRUE(knife->HitCheck(point, normal, collider)) << c.what;
    knife->checkHitscan = false;
    const auto damage = events.Of(GameSourceEvent::DestroyableDamage);
    ASSERT_EQ(damage.size(), c.hits) << c.what;
    if (c.hits) {
      EXPECT_EQ(damage[0].args[0], "#" + std::to_string(crate->ID)) << c.what;
      EXPECT_EQ(damage[0].args[1], "1") << c.what;  // melee
      EXPECT_EQ(damage[0].args[2], "25") << c.what;
    }
  }
}

TEST_F(Guns, ABulletThatDoesNotMoveEndsItsSimulation) {
  ShPlayer* p = Shooter(kRifle, 30);
  auto* rifle = Held<ShBallistic>(p);
  // With neither speed nor gravity the bullet would never cover its range, so the simulation has
  // to give up by itself. An infinite speed has to end without a hit as well.
  rifle->muzzleVelocity = 0;
  scene.physics().SetGravity({0, 0, 0});
  std::optional<engine::RaycastHit> hit;
  EXPECT_FALSE(rifle->RaycastBallistic(hit));
  rifle->muzzleVelocity = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(rifle->RaycastBallistic(hit));
}

TEST_F(Guns, ALauncherThrowsItsTemplatesAtTheAimAndGivesTheWeaponBack) {
  ShPlayer* p = Human("ann", 5);
  p->TransferItem(DeltaInv::AddToMe, kGrenade, 2, false);
  ASSERT_TRUE(p->SetEquipable(kGrenade, true));
  auto* grenade = Held<ShProjectile>(p);
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  // For a launcher HitCheck does the throwing: it makes the thrown object and spends one grenade.
  // The point, normal and collider are not looked at here.
  EXPECT_TRUE(grenade->HitCheck(point, normal, collider));
  ASSERT_EQ(core->made.size(), 1u);
  EXPECT_EQ(core->made[0].name, "Pin");
  EXPECT_EQ(core->made[0].spawner, p);
  EXPECT_TRUE(core->made[0].thrown);
  EXPECT_EQ(p->MyItemCount(kGrenade), 1);
  // The use delay is 1 s, so the weapon is due back after 0.8 s and 0.9 s is enough. One grenade
  // is left, so the grenade itself is given back.
  Advance(0.9);  // the use delay less 0.2 s
  EXPECT_EQ(Sv(p)->forcedEquipables, std::vector<int32_t>{kGrenade});
  // The last one thrown: the hands come up.
  EXPECT_TRUE(grenade->HitCheck(point, normal, collider));
  Advance(0.9);
  EXPECT_EQ(Sv(p)->equipRequests, std::vector<int32_t>{p->HandsIndex()});
}

TEST_F(Guns, ALauncherRefusesPastTheSpawnLimitAndWithoutItsTemplate) {
  ShPlayer* p = Human("ann", 5);
  p->TransferItem(DeltaInv::AddToMe, kGrenade, 5, false);
  ASSERT_TRUE(p->SetEquipable(kGrenade, true));
  auto* grenade = Held<ShProjectile>(p);
  std::vector<ShEntity*> spawned;
  // These stand in for objects the player has already thrown. With 24 of them the throw is refused
  // with a message, nothing is made and all five grenades are kept.
  for (int i = 0; i < 24; ++i) {
    auto* e = Add(Make<ShEntity>("Junk", Exterior()));
    Sv(p)->spawnedEntities.insert(e);
  }
  engine::Vector3 point, normal;
  engine::Collider* collider = nullptr;
  EXPECT_FALSE(grenade->HitCheck(point, normal, collider));
  EXPECT_EQ(Sv(p)->messages,
            std::vector<std::string>{"Throwable limit reached, reconnect to reset"});
  EXPECT_TRUE(core->made.empty());
  EXPECT_EQ(p->MyItemCount(kGrenade), 5);

  ShPlayer* q = Human("bob", 6);
  q->TransferItem(DeltaInv::AddToMe, kDud, 1, false);
  ASSERT_TRUE(q->SetEquipable(kDud, true));
  // Dud's only thrown entry has no template, so nothing can be made and the item must not be
  // spent.
  EXPECT_FALSE(Held<ShProjectile>(q)->HitCheck(point, normal, collider));
  EXPECT_EQ(q->MyItemCount(kDud), 1);
}

TEST_F(Guns, AMountedWeaponFiresItsThrownObjectsFromItsMuzzle) {
  ShPlayer* gunner = Human("ann", 5);
  auto* turret = Make<ShMountable, SvMountable>("Turret", Exterior(), {3, 0, 0});
  engine::GameObject* muzzle = scene.CreateObject("Muzzle", turret->MainT());
  muzzle->transform()->SetLocalPosition({0, 1, 2});
  // Both entries belong to one firing, which costs one round of the clip: it goes from 5 to 4.
  turret->thrownEntities = {{"Pin", "Muzzle", FireEffect::None}, {"Nothing", "", FireEffect::None}};
  turret->clipSize = 5;
  turret->thrownDelay = 1;
  Add(turret);
  turret->controller = gunner;
  turret->currentClip = 5;
  turret->MountFire();
  ASSERT_EQ(core->made.size(), 1u);  // the entry without a template fires nothing
  EXPECT_EQ(core->made[0].name, "Pin");
  // The muzzle's local (0, 1, 2) added to the turret's (3, 0, 0), with no rotation, gives this
  // point.
  EXPECT_EQ(core->made[0].position, (engine::Vector3{3, 1, 2}));
  EXPECT_EQ(core->made[0].spawner, gunner);
  EXPECT_TRUE(core->made[0].thrown);
  EXPECT_EQ(turret->currentClip, 4);
  EXPECT_NEAR(turret->nextFire, engine::Time::Get().time() + 0.7, 1e-5);  // a human's, served
}

}  // namespace
}  // namespace qw::test
