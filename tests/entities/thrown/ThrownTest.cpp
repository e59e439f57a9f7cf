/*
 * Throws contact explosives, mines, effect grenades and bullets into a headless server scene and
 * checks what they hurt and when they go. The fixture registers the item classes, adds small JSON
 * templates and marks the game as started; the tests then throw an entity and hand contacts or
 * zone entries straight to its server half, with no physics deciding who touched whom. Results are
 * read from the entity collections, the raised damage events, the packets to nearby players and
 * the injuries recorded by the fake players. The last test does without the fixture and checks the
 * client's offer to disarm.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "entities/core/SvDestroyable.h"
#include "entities/items/ItemClasses.h"
#include "entities/thrown/Thrown.h"
#include "foundation/ClPacket.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "world/Template.h"

namespace qw::test {
namespace {

// A vehicle, as far as mines can tell.
class Car : public ShMovable {
 public:
  bool IsTransport() const override { return true; }
};

struct Thrown : ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    // The templates name their classes by string, so the classes are registered before the first
    // template is added.
    RegisterItemClasses();
    for (const char* t : {
             R"({"name": "Sticky", "sh": {"class": "ShContact"}, "sv": {"class": "SvContact",
                 "properties": {"damage": 100, "range": 5, "primeTime": 1, "spawnFire": true}},
                 "colliders": [{"shape": "sphere", "radius": 0.1}]})",
             R"({"name": "AP", "sh": {"class": "ShMineAP"}, "sv": {"class": "SvMineAP",
                 "properties": {"damage": 100, "range": 5, "primeTime": 1}},
                 "colliders": [{"shape": "sphere", "radius": 1, "trigger": true}]})",
             R"({"name": "AT", "sh": {"class": "ShMineAT"}, "sv": {"class": "SvMineAT",
                 "properties": {"damage": 100, "range": 5, "primeTime": 1}},
                 "colliders": [{"shape": "sphere", "radius": 1, "trigger": true}]})",
             R"({"name": "Flash", "sh": {"class": "ShEffect"}, "sv": {"class": "SvEffect",
                 "properties": {"radius": 6}}, "colliders": [{"shape": "sphere", "radius": 0.1}]})",
             R"({"name": "Slug", "sh": {"class": "ShBullet"}, "sv": {"class": "SvBullet",
                 "properties": {"damage": 30}}, "colliders": [{"shape": "sphere", "radius": 0.1}]})",
         })
      sm->AddToCollections(Template::ParseText(t, "test"));
    // Three metres behind the origin: inside the radius of 6 of a flash thrown there, which the
    // effect test relies on.
    thrower = Human("ann", 5, {0, 0, -3});
    // Ground under everything, for the fire of contact explosives.
    engine::GameObject* ground = scene.CreateObject("Ground");
    // The box is 1 high and centred at -1.5, so its top lies at -1, below the things placed at
    // height 0.
    ground->transform()->SetPosition({0, -1.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {400, 1, 400};
    ShManager::gameStarted = true;  // contacts count only in a started game
  }
  void TearDown() override {
    // The flag is static and outlives the fixture, so it is put back before the next test can see
    // it.
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }

  ShPlayer* thrower = nullptr;

  // A thrown entity of a template at a point, thrown by ann.
  template <class T>
  T* Throw(const std::string& name, engine::Vector3 at) {
    ShEntity* e = core->AddNewEntity(sm->GetEntity(name), sm->places[0].get(), at,
                                     engine::Quaternion::Identity(), false, thrower, true);
    // Gives null when the template's class is not a T, so T has to match the "sh" class of the
    // named template.
    return dynamic_cast<T*>(e);
  }
  // A destroyable box with a collider near the blast.
  ShDestroyable* Crate(engine::Vector3 at) {
    auto* c = Make<ShDestroyable, SvDestroyable>("Crate", Exterior(), at);
    c->gameObject()->AddComponent<engine::BoxCollider>();
    return Add(c);
  }
  // Finds box colliders only. It serves the crates and those given a box by hand, and gives null
  // for the thrown things, whose templates ask for spheres.
  static engine::Collider* ColliderOf(ShEntity* e) {
    return e->gameObject()->GetComponent<engine::BoxCollider>();
  }
  // The ID is read through e, so e must still be in memory even after it has left the collection.
  static bool Alive(ShEntity* e) { return EntityCollections::FindByID(e->ID) == e; }
  // The damaged entities in the order their events were raised; the first argument of the event is
  // the victim's "#" ID.
  std::vector<std::string> Damaged() const {
    std::vector<std::string> out;
    for (const auto& e : events.Of(GameSourceEvent::DestroyableDamage)) out.push_back(e.args[0]);
    return out;
  }
  static std::string Id(const ShEntity* e) { return "#" + std::to_string(e->ID); }
};

TEST_F(Thrown, AContactExplosiveBouncesWhilePrimingThenExplodesAtTheNextContact) {
  // The crate stands 1 m from the explosive, well inside its range of 5.
  ShDestroyable* wall = Crate({1, 0, 0});
  auto* sticky = Throw<ShContact>("Sticky", {0, 0, 0});
  ASSERT_NE(sticky, nullptr);
  auto* sv = dynamic_cast<SvContact*>(sticky->svEntity);
  engine::Collision hit;
  // The same hand-made contact is used twice; only the time between differs. At 0.5 s the
  // explosive is still priming and survives, at 0.5 + 0.6 = 1.1 s it is past its primeTime and
  // explodes.
  hit.collider = ColliderOf(wall);
  Advance(0.5);
  sv->OnContact(hit);
  EXPECT_TRUE(Alive(sticky));
  EXPECT_TRUE(Damaged().empty());
  Advance(0.6);
  sv->OnContact(hit);
  EXPECT_FALSE(Alive(sticky));
  // The thrower, 3 m away, is within range too, but this event lists the crate alone.
  EXPECT_EQ(Damaged(), std::vector<std::string>{Id(wall)});
  EXPECT_EQ(core->firesAsked.size(), 1u);  // spawnFire
}

TEST_F(Thrown, MinesTellPeopleFromVehicles) {
  // Both stand clear of the mines' volumes, and the mines of each other's
  // (and of each other's blast): the test tells the mines who entered.
  ShPlayer* walker = Human("bob", 6, {20, 0, -10});
  walker->gameObject()->AddComponent<engine::BoxCollider>();
  auto* car = Make<Car, SvMovable>("Car", Exterior(), {20, 0, 12});
  car->gameObject()->AddComponent<engine::BoxCollider>();
  Add(car);
  auto* ap = Throw<ShMineAP>("AP", {20, 0, 1});
  auto* at = Throw<ShMineAT>("AT", {80, 0, 1});
  // Past the primeTime of 1 second, so that a mine which stays quiet below does so because of who
  // entered and not because it is still priming.
  Advance(1.1);
  auto* apSv = dynamic_cast<SvMineAP*>(ap->svEntity);
  auto* atSv = dynamic_cast<SvMineAT*>(at->svEntity);
  // The wrong visitor for each mine comes first: the car must not set off AP, nor the walker AT.
  // Swapped round, each then explodes.
  apSv->OnZoneEntered(ColliderOf(car));
  atSv->OnZoneEntered(ColliderOf(walker));
  ASSERT_TRUE(Alive(ap));
  ASSERT_TRUE(Alive(at));
  apSv->OnZoneEntered(ColliderOf(walker));
  EXPECT_FALSE(Alive(ap));
  // AP's explosion must leave AT standing, 60 m away, because AT's server half is used next.
  ASSERT_TRUE(Alive(at));
  atSv->OnZoneEntered(ColliderOf(car));
  EXPECT_FALSE(Alive(at));
}

TEST_F(Thrown, ADisarmedMineIsToldToTheOthersAndNeverExplodes) {
  // One metre from the mine, so an explosion would show up as damage to this crate.
  ShDestroyable* crate = Crate({41, 0, 0});
  Human("bob", 6, {40, 0, 3});
  auto* mine = Throw<ShMineAP>("AP", {40, 0, 0});
  // The activation carries armed last, after the physical body's records.
  const auto records =
      test::ReadRecords<msg::cl::EntityID, msg::cl::EntityActivation, msg::cl::MountableActivation,
                        msg::cl::PhysicalActivation, msg::cl::ExplosionActivation>(
          test::ActivationBytes(*mine->svEntity));
  EXPECT_TRUE(std::get<msg::cl::ExplosionActivation>(records).armed);
  // Removes what the throw itself sent to bob, leaving the disarm packet to be counted alone.
  core->host.sent.clear();
  mine->Disarm();
  EXPECT_FALSE(mine->armed);
  // The packet's number, then the mine's ID as a four-byte integer, lowest byte first. Written
  // this way the expectation holds for IDs up to 255.
  const std::vector<uint8_t> bytes = {static_cast<uint8_t>(ClPacket::Disarm),
                                      static_cast<uint8_t>(mine->ID), 0, 0, 0};
  ASSERT_EQ(core->host.To(6).size(), 1u);
  EXPECT_EQ(core->host.To(6)[0].bytes, bytes);
  Advance(2);
  // The mine is past its primeTime by now, so it is the cleared armed flag that keeps its
  // destruction from hurting the crate.
  mine->Destroy();
  EXPECT_TRUE(Damaged().empty());
  EXPECT_TRUE(Alive(crate));
}

TEST_F(Thrown, AnEffectGrenadeInjuresEveryPlayerInItsRadiusItsThrowerToo) {
  // The grenade's radius is 6: bob at 2 m and ann at 3 m are inside, cid at 30 m is outside.
  ShPlayer* near = Human("bob", 6, {0, 0, 2});
  ShPlayer* far = Human("cid", 7, {0, 0, 30});
  auto* flash = Throw<ShEffect>("Flash", {0, 0, 0});
  // Destroying the grenade is what sets off its effect, so no contact and no wait are needed.
  flash->Destroy();
  // The recorded list is compared in order, head before arms, and a third injury would fail it as
  // well.
  const std::vector<std::pair<BodyPart, BodyEffect>> two = {
      {BodyPart::Head, BodyEffect::Temporary}, {BodyPart::Arms, BodyEffect::Temporary}};
  auto injuries = [](ShPlayer* p) {
    // The cast holds because these players come from Human(), whose server half is the fake that
    // records injuries.
    return static_cast<FakeServerPlayer*>(p->GetComponent<SvEntity>())->injuries;
  };
  EXPECT_EQ(injuries(near), two);
  EXPECT_EQ(injuries(thrower), two);
  EXPECT_TRUE(injuries(far).empty());
}

TEST_F(Thrown, ABulletDamagesWhatItStrikesAndGoesEitherWay) {
  ShDestroyable* crate = Crate({60, 0, 1});
  auto* slug = Throw<ShBullet>("Slug", {60, 0, 0});
  auto* sv = dynamic_cast<SvBullet*>(slug->svEntity);
  engine::Collision hit;
  hit.collider = ColliderOf(crate);
  // The point lies halfway between the slug at z 0 and the crate at z 1, with the normal facing
  // back at the slug.
  hit.contacts.push_back({{60, 0, 0.5f}, {0, 0, -1}, nullptr, hit.collider, 0});
  sv->OnContact(hit);
  EXPECT_FALSE(Alive(slug));
  const auto damage = events.Of(GameSourceEvent::DestroyableDamage);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].args[0], Id(crate));
  // The fourth argument of the damage event names who is to blame: the thrower, not the bullet.
  EXPECT_EQ(damage[0].args[3], Id(thrower));

  // Against a plain wall (no destroyable) it just goes.
  engine::GameObject* wall = scene.CreateObject("Wall");
  auto* slug2 = Throw<ShBullet>("Slug", {60, 0, 0});
  engine::Collision plain;
  plain.collider = wall->AddComponent<engine::BoxCollider>();
  dynamic_cast<SvBullet*>(slug2->svEntity)->OnContact(plain);
  EXPECT_FALSE(Alive(slug2));
  // Still the one event from the first slug; the second went without adding any.
  EXPECT_EQ(events.Of(GameSourceEvent::DestroyableDamage).size(), 1u);
}

// The Disarm action is offered only for an armed explosive in the world.
TEST(ExplosionActions, DisarmIsOfferedForArmedExplosivesInTheWorld) {
  engine::Scene scene;
  engine::GameObject* o = scene.CreateObject("Mine");
  // Entity and client half sit on the same object, and the two flags are set by hand. Both must be
  // true: an armed mine outside the world is not offered, nor is a disarmed one inside it.
  auto* mine = o->AddComponent<ShMineAP>();
  auto* cl = o->AddComponent<ClMineAP>();
  struct Case {
    bool world, armed, offered;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    mine->isWorldEntity = c.world;
    mine->armed = c.armed;
    EXPECT_EQ(cl->DisarmTest(), c.offered) << c.world << c.armed;
  }
}

}  // namespace
}  // namespace qw::test
